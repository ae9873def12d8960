#include "server/ServerLog.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace velmora::server {

namespace {

std::mutex &LogMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink &Sink() {
    static LogSink sink;
    return sink;
}

const char *LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

} // namespace

void Log(LogLevel level, const QString &message) {
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
        QStringLiteral(" [") + QLatin1String(LevelName(level)) + QStringLiteral("] ") + message;
    std::lock_guard lock(LogMutex());
    if (Sink()) {
        Sink()(level, line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

LogSink SetLogSink(LogSink sink) {
    std::lock_guard lock(LogMutex());
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

} // namespace velmora::server
