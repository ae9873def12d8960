#include "LocalServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef VELMORA_SERVER_PROGRAM
#error "VELMORA_SERVER_PROGRAM must name the velmora-server executable"
#endif

namespace servertest {

using namespace velmora::server;

LocalServer::LocalServer(const ServerConfig &config)
    : context_(config), exchange_(context_), http_(context_, exchange_) {
    port_ = http_.Bind(QStringLiteral("127.0.0.1"), 0);
    thread_ = std::thread([this] { http_.Serve(); });
}

LocalServer::~LocalServer() {
    http_.Stop();
    thread_.join();
}

QString LocalServer::SyncUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/sync").arg(port_);
}

ServerProcess::ServerProcess(const QStringList &arguments) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(VELMORA_SERVER_PROGRAM),
                   arguments + QStringList{QStringLiteral("serve"), QStringLiteral("--listen"),
                                           QStringLiteral("127.0.0.1:0")});
    static const QRegularExpression url(QStringLiteral("^SyncURL=(\\S+)$"),
                                        QRegularExpression::MultilineOption);
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(200);
        output_ += QString::fromUtf8(process_.readAll());
        const QRegularExpressionMatch match = url.match(output_);
        if (match.hasMatch()) {
            syncUrl_ = match.captured(1);
            return;
        }
    }
}

ServerProcess::~ServerProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

QString ServerProcess::Output() {
    output_ += QString::fromUtf8(process_.readAll());
    return output_;
}

int ServerProcess::Terminate(int timeoutMs) {
    if (process_.state() == QProcess::NotRunning)
        return process_.exitCode();
    ::kill(pid_t(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(timeoutMs))
        return -1;
    output_ += QString::fromUtf8(process_.readAll());
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

long ServerProcess::PeakRssKiB() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s*(\\d+)\\s*kB"));
    const QRegularExpressionMatch match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

int ConnectLoopback(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

bool SendAll(int socket, const QByteArray &bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.constData() + sent, std::size_t(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace servertest
