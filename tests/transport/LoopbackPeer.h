#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// An HTTP peer on 127.0.0.1 and a free port, serving from its own thread until destroyed.
class LoopbackPeer {
public:
    explicit LoopbackPeer(
        std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : Server(std::move(server)) {}

    ~LoopbackPeer() {
        Server->stop();
        if (Thread.joinable())
            Thread.join();
    }

    // Call after the routes are set.
    void Start() {
        Port = Server->bind_to_any_port("127.0.0.1");
        if (Port <= 0)
            throw std::runtime_error("no free port on 127.0.0.1");
        Thread = std::thread([this] { Server->listen_after_bind(); });
        for (int i = 0; i < 500 && !Server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::string Url(const std::string &path, const char *scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(Port) + path;
    }

    std::unique_ptr<httplib::Server> Server;
    int Port = 0;

private:
    std::thread Thread;
};

// A socket that listens and never accepts: the kernel completes the connection, nothing ever
// answers.
class SilentPeer {
public:
    SilentPeer() {
        Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (Socket < 0 ||
            bind(Socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(Socket, 4) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t length = sizeof address;
        getsockname(Socket, reinterpret_cast<sockaddr *>(&address), &length);
        Port = ntohs(address.sin_port);
    }
    ~SilentPeer() { close(Socket); }

    int Socket = -1;
    int Port = 0;
};

// A port on 127.0.0.1 where nothing listens.
inline int ClosedPort() {
    SilentPeer probe;
    return probe.Port; // closed again when probe goes
}
