#pragma once

#include <QString>

#include <functional>

namespace velmora::server {

// The server's log: one line per event on standard error ("2024-05-01 03:12:45 [error] text"),
// where a service manager collects it. Any thread may log; lines never interleave.
enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, const QString &message);
inline void LogInfo(const QString &message) {
    Log(LogLevel::Info, message);
}
inline void LogWarning(const QString &message) {
    Log(LogLevel::Warning, message);
}
inline void LogError(const QString &message) {
    Log(LogLevel::Error, message);
}

// Sends every line to sink instead of standard error (tests read what was logged); an empty
// function restores standard error. Returns the previous sink.
using LogSink = std::function<void(LogLevel, const QString &line)>;
LogSink SetLogSink(LogSink sink);

} // namespace velmora::server
