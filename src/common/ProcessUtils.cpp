#include "common/ProcessUtils.h"

#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "common/TAppConfig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

// The most of a program's output that is kept.
constexpr qsizetype kMaxCapturedBytes = 16 * 1024 * 1024;

struct TCommand {
    QString Program;
    QStringList Arguments;
};

bool IsBareName(const QString &name) {
    return !name.contains(u'/') && !name.contains(u'\\');
}

// The file that a program name of a command line stands for, or an empty text when there is
// none: a name without a folder is looked for in the application folder and then on the search
// path, never in the current folder (whatever folder the program was started from must not
// decide which program runs); a path is taken as it stands.
QString ExistingProgram(const QString &name) {
    if (name.isEmpty())
        return {};
    if (IsBareName(name)) {
        const std::string &appPath = TAppConfig::Instance().AppPath;
        const QString besideApp = FromCp1251(appPath) + name;
        if (!appPath.empty() && QFileInfo(besideApp).isFile())
            return besideApp;
        return QStandardPaths::findExecutable(name);
    }
    return QFileInfo(name).isFile() ? name : QString();
}

// Splits a Windows-style command line and maps it onto this platform. Double quotes group. An
// unquoted program path may contain blanks ("ExeName" may be such a path): when the first word
// names no file, the first longer blank-separated prefix that does is the program, as process
// creation on the reference platform reads the line. A bare name found neither beside the
// application nor on the search path cannot be started. A script is handed to the command
// interpreter.
TCommand ParseCommandLine(const std::string &commandLine) {
    TCommand command;
    const QString line = FromCp1251(commandLine);
    QStringList parts = QProcess::splitCommand(line);
    if (parts.isEmpty())
        return command;
    command.Program = parts.takeFirst();
    command.Arguments = parts;

    QString found = ExistingProgram(command.Program);
    qsizetype start = 0;
    while (start < line.size() && line[start].isSpace())
        ++start;
    qsizetype firstEnd = start;
    while (firstEnd < line.size() && !line[firstEnd].isSpace())
        ++firstEnd;
    if (found.isEmpty() && !line.mid(start, firstEnd - start).contains(u'"')) {
        for (qsizetype end = firstEnd + 1; end <= line.size(); ++end) {
            const bool wordEnds =
                (end == line.size() || line[end].isSpace()) && !line[end - 1].isSpace();
            if (!wordEnds)
                continue;
            const QString prefix = line.mid(start, end - start);
            if (prefix.contains(u'"'))
                break;
            found = ExistingProgram(prefix);
            if (!found.isEmpty()) {
                command.Arguments = QProcess::splitCommand(line.mid(end));
                break;
            }
        }
    }
    if (!found.isEmpty())
        command.Program = found;
    else if (IsBareName(command.Program))
        return {}; // started as it stands, a bare name would be run from the current folder
#ifndef Q_OS_WIN
    if (command.Program.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive) ||
        command.Program.endsWith(QLatin1String(".cmd"), Qt::CaseInsensitive)) {
        // The interpreter itself would start and only then complain; a script that is not there
        // cannot be started, like any other missing program.
        if (!QFileInfo(command.Program).isFile())
            return {};
        command.Arguments.prepend(command.Program);
        command.Program = QStringLiteral("/bin/sh");
    }
#endif
    return command;
}

// Ends a program that ran out of time with everything it started.
void EndProcessGroup(QProcess &process) {
#ifdef Q_OS_UNIX
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
#endif
    process.kill();
    process.waitForFinished(-1);
}

} // namespace

bool IsWinNT() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

bool RunAndCapture(const std::string &commandLine, const std::string &outputFile, int timeoutMs,
                   bool *timedOut) {
    if (timedOut)
        *timedOut = false;
    const TCommand command = ParseCommandLine(commandLine);
    if (command.Program.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A group of its own, so that ending it on time-out ends whatever it started as well.
    process.setChildProcessModifier([] { setpgid(0, 0); });
#endif
    process.start(command.Program, command.Arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return false;

    // The output is collected while the program runs, up to a limit: a program that writes
    // without end must not fill the memory.
    QByteArray captured;
    const auto collect = [&] {
        const QByteArray chunk = process.readAll();
        captured.append(chunk.left(std::max<qsizetype>(0, kMaxCapturedBytes - captured.size())));
    };
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    bool expired = false;
    while (process.state() != QProcess::NotRunning) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0) {
            expired = true;
            EndProcessGroup(process);
            break;
        }
        process.waitForFinished(remaining < 0 ? 200
                                              : static_cast<int>(std::min<qint64>(remaining, 200)));
        collect();
    }
    collect();
    if (timedOut)
        *timedOut = expired;

    if (outputFile != "0") {
        QStringDecoder locale(QStringDecoder::System);
        WriteTextFile(outputFile, ToCp1251(locale.decode(captured)), false);
    }
    return !expired && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool StartProcess(const std::string &commandLine) {
    const TCommand command = ParseCommandLine(commandLine);
    if (command.Program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(command.Program);
    process.setArguments(command.Arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}
