#include "server/PasswordInput.h"

#include "server/ServerError.h"

#include <csignal>
#include <istream>
#include <ostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace velmora::server {

namespace {

// The terminal as it was, for a Ctrl+C while the echo is off.
termios savedTerminal;

void RestoreAndStop(int signal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// One line typed without echo; nothing at the end of input.
std::optional<std::string> ReadHidden(std::istream &in, std::ostream &prompt, const char *text) {
    prompt << text << std::flush;
    const bool quiet = tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    if (quiet) {
        termios hidden = savedTerminal;
        hidden.c_lflag &= tcflag_t(~ECHO);
        std::signal(SIGINT, RestoreAndStop);
        std::signal(SIGTERM, RestoreAndStop);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    const bool read = bool(std::getline(in, line));
    if (quiet) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    prompt << '\n' << std::flush;
    if (!read)
        return std::nullopt;
    return line;
}

QString LineText(std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line);
}

} // namespace

bool StandardInputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

std::optional<QString> ReadPassword(std::istream &in, std::ostream &prompt, bool terminal,
                                    const QString &account) {
    if (!terminal) {
        std::string line;
        if (!std::getline(in, line))
            return std::nullopt;
        return LineText(line);
    }
    const std::string question = "Password for " + account.toStdString() + ": ";
    const std::optional<std::string> first = ReadHidden(in, prompt, question.c_str());
    if (!first)
        return std::nullopt;
    const std::optional<std::string> second = ReadHidden(in, prompt, "The same again: ");
    if (!second)
        return std::nullopt;
    if (*first != *second)
        throw ServerError("the two passwords differ; nothing was changed");
    return LineText(*first);
}

} // namespace velmora::server
