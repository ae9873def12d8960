#pragma once

#include <httplib.h>

#include <cstddef>
#include <ctime>

namespace velmora::server {

// One accepted connection as the HTTP library reads and writes it, with the server's time limits:
// reads are buffered, a read or write that waits longer than its limit fails. The server serves
// its connections through this stream (HttpFrontend), so that it decides itself when a
// connection ends.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int socket, time_t readSeconds, time_t readMicros, time_t writeSeconds,
                     time_t writeMicros);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    int socket() const override { return socket_; }

    // Whether the next request begins within the time (false: the client is gone or idle).
    bool AwaitNextRequest(time_t seconds) const;

    // Ends a connection whose request was answered before its body was read: the answer is
    // followed by the end of what the server sends, and what the client still sends is read and
    // dropped for a short while (at most a few megabytes), so that the client reads the answer
    // instead of a reset. Never reads on to the end of a large body.
    void EndAfterAnswer();

private:
    bool Wait(short events, time_t seconds, time_t micros) const;

    int socket_;
    time_t readSeconds_, readMicros_, writeSeconds_, writeMicros_;
    char buffer_[16 * 1024];
    std::size_t used_ = 0;
    std::size_t filled_ = 0;
};

} // namespace velmora::server
