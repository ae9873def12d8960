#include "server/ConnectionStream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace velmora::server {

namespace {

// What EndAfterAnswer reads and drops at most, and for how long.
constexpr std::size_t kLingerBytes = 4 << 20;
constexpr int kLingerMillis = 2000;

void Address(int socket, bool peer, std::string &ip, int &port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int got = peer ? ::getpeername(socket, reinterpret_cast<sockaddr *>(&address), &length)
                         : ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (got != 0 || ::getnameinfo(reinterpret_cast<sockaddr *>(&address), length, host, sizeof host,
                                  service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

} // namespace

ConnectionStream::ConnectionStream(int socket, time_t readSeconds, time_t readMicros,
                                   time_t writeSeconds, time_t writeMicros)
    : socket_(socket), readSeconds_(readSeconds), readMicros_(readMicros),
      writeSeconds_(writeSeconds), writeMicros_(writeMicros) {}

bool ConnectionStream::Wait(short events, time_t seconds, time_t micros) const {
    pollfd entry{socket_, events, 0};
    const int millis = int(seconds * 1000 + micros / 1000);
    for (;;) {
        const int ready = ::poll(&entry, 1, millis);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

bool ConnectionStream::is_readable() const {
    return used_ < filled_ || Wait(POLLIN, readSeconds_, readMicros_);
}

bool ConnectionStream::is_writable() const {
    return Wait(POLLOUT, writeSeconds_, writeMicros_);
}

bool ConnectionStream::AwaitNextRequest(time_t seconds) const {
    return used_ < filled_ || Wait(POLLIN, seconds, 0);
}

ssize_t ConnectionStream::read(char *ptr, size_t size) {
    if (used_ == filled_) {
        if (!Wait(POLLIN, readSeconds_, readMicros_))
            return -1;
        ssize_t got;
        do
            got = ::recv(socket_, buffer_, sizeof buffer_, 0);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return got;
        used_ = 0;
        filled_ = std::size_t(got);
    }
    const std::size_t taken = std::min(size, filled_ - used_);
    std::memcpy(ptr, buffer_ + used_, taken);
    used_ += taken;
    return ssize_t(taken);
}

ssize_t ConnectionStream::write(const char *ptr, size_t size) {
    if (!Wait(POLLOUT, writeSeconds_, writeMicros_))
        return -1;
    ssize_t sent;
    do
        sent = ::send(socket_, ptr, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void ConnectionStream::get_remote_ip_and_port(std::string &ip, int &port) const {
    Address(socket_, true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string &ip, int &port) const {
    Address(socket_, false, ip, port);
}

void ConnectionStream::EndAfterAnswer() {
    ::shutdown(socket_, SHUT_WR);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLingerMillis);
    std::size_t dropped = 0;
    while (dropped < kLingerBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !Wait(POLLIN, 0, time_t(left) * 1000))
            break;
        const ssize_t got = ::recv(socket_, buffer_, sizeof buffer_, 0);
        if (got <= 0)
            break;
        dropped += std::size_t(got);
    }
}

} // namespace velmora::server
