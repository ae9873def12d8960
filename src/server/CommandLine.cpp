#include "server/CommandLine.h"

#include "server/PasswordInput.h"
#include "server/ServeCommand.h"
#include "server/ServerConfig.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"
#include "server/StaffCommands.h"

#include <cstdio>
#include <iostream>
#include <optional>

namespace velmora::server {

namespace {

constexpr char kUsage[] =
    "usage: velmora-server [--config FILE] [--data DIR] [--database URL] [--signing-key FILE]\n"
    "                      COMMAND [ARGS]\n"
    "\n"
    "  --config FILE       the configuration file (default: velmora-server.ini in the data "
    "folder)\n"
    "  --data DIR          the data folder (default: ./server-data)\n"
    "  --database URL      sqlite:PATH or postgresql://user:password@host:port/name\n"
    "                      (default: the SQLite file velmora.sqlite in the data folder)\n"
    "  --signing-key FILE  the secret key that signs packages (default: update-signing.key in\n"
    "                      the data folder)\n"
    "\n"
    "commands:\n"
    "  serve [--listen HOST:PORT]   serve the exchange (POST /sync) until SIGTERM or SIGINT\n"
    "                               (default 127.0.0.1:8080)\n"
    "  keygen [--force]             make the key that signs packages; prints its public key\n"
    "                               (--force replaces an existing key)\n"
    "  public-key                   print the public key of the signing key\n"
    "  publish PACKAGE.zip          check and sign an update package and deliver it from now on\n"
    "  retire VERSION               stop delivering the package that leads to VERSION\n"
    "  installations                list the installations\n"
    "  installation ID              contact data, sessions and error reports of one\n"
    "  request-reports ID on|off    ask an installation for error reports, or stop asking\n"
    "  export-contacts FILE.csv     the latest contact data of every installation as CSV\n"
    "  add-staff NAME               create a staff account for the web pages /staff/, or give\n"
    "                               it a new password (asked on the terminal, or one line of\n"
    "                               standard input)\n";

// "--name VALUE" or "--name=VALUE" at args[i]; advances i past it.
std::optional<QString> OptionValue(const QStringList &args, int &i, const QString &name,
                                   bool &missing) {
    const QString &arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) {
            missing = true;
            return std::nullopt;
        }
        i += 2;
        return args[i - 1];
    }
    if (arg.startsWith(name + u'=')) {
        ++i;
        return arg.mid(name.size() + 1);
    }
    return std::nullopt;
}

// Drops the log's information lines while it lives; warnings and errors still go where they went.
class QuietInformation {
public:
    QuietInformation() {
        previous_ = SetLogSink([this](LogLevel level, const QString &line) {
            if (level == LogLevel::Info)
                return;
            if (previous_) {
                previous_(level, line);
                return;
            }
            const QByteArray bytes = line.toUtf8() + '\n';
            std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
        });
    }
    ~QuietInformation() { SetLogSink(std::move(previous_)); }
    QuietInformation(const QuietInformation &) = delete;
    QuietInformation &operator=(const QuietInformation &) = delete;

private:
    LogSink previous_;
};

} // namespace

int RunCommandLine(const QStringList &arguments, std::ostream &out, std::ostream &err) {
    return RunCommandLine(arguments, out, err, std::cin);
}

int RunCommandLine(const QStringList &arguments, std::ostream &out, std::ostream &err,
                   std::istream &in) {
    ConfigOverrides overrides;
    int i = 1;
    while (i < arguments.size() && arguments[i].startsWith(QLatin1String("--"))) {
        const QString arg = arguments[i];
        if (arg == QLatin1String("--help")) {
            out << kUsage;
            return 0;
        }
        bool missing = false;
        if (auto value = OptionValue(arguments, i, QStringLiteral("--config"), missing))
            overrides.configFile = value;
        else if (auto value = OptionValue(arguments, i, QStringLiteral("--data"), missing))
            overrides.dataDir = value;
        else if (auto value = OptionValue(arguments, i, QStringLiteral("--database"), missing))
            overrides.database = value;
        else if (auto value = OptionValue(arguments, i, QStringLiteral("--signing-key"), missing))
            overrides.signingKeyFile = value;
        else {
            err << "velmora-server: " << (missing ? "no value for " : "unknown option ")
                << arg.toStdString() << "\n\n"
                << kUsage;
            return 2;
        }
    }
    if (i >= arguments.size()) {
        err << kUsage;
        return 2;
    }
    const QString command = arguments[i];
    QStringList args = arguments.mid(i + 1);

    try {
        if (command == QLatin1String("help")) {
            out << kUsage;
            return 0;
        }
        if (command == QLatin1String("serve")) {
            for (int a = 0; a < args.size();) {
                bool missing = false;
                if (auto value = OptionValue(args, a, QStringLiteral("--listen"), missing)) {
                    overrides.listen = value;
                    continue;
                }
                err << "usage: velmora-server [options] serve [--listen HOST:PORT]\n";
                return 2;
            }
            return RunServe(LoadConfig(overrides), out);
        }
        using Command = int (StaffCommands::*)(const QStringList &);
        const std::pair<const char *, Command> commands[] = {
            {"keygen", &StaffCommands::Keygen},
            {"public-key", &StaffCommands::PublicKey},
            {"publish", &StaffCommands::Publish},
            {"retire", &StaffCommands::Retire},
            {"installations", &StaffCommands::Installations},
            {"installation", &StaffCommands::Installation},
            {"request-reports", &StaffCommands::RequestReports},
            {"export-contacts", &StaffCommands::ExportContacts},
            {"add-staff", &StaffCommands::AddStaff},
        };
        for (const auto &[name, run] : commands) {
            if (command == QLatin1String(name)) {
                const ServerConfig config = LoadConfig(overrides);
                // Only the process's own standard input can be a terminal.
                StaffCommands staff(config, out, err, in,
                                    &in == &std::cin && StandardInputIsTerminal());
                // A staff command says what it did on its own; the log's information lines
                // (migrations, "package published") would only repeat it on the terminal.
                QuietInformation quiet;
                return (staff.*run)(args);
            }
        }
        err << "velmora-server: unknown command " << command.toStdString() << "\n\n" << kUsage;
        return 2;
    } catch (const ServerError &error) {
        err << "velmora-server: " << error.what() << '\n';
        return 1;
    } catch (const std::exception &error) {
        err << "velmora-server: " << error.what() << '\n';
        return 1;
    }
}

int RunCommandLine(const QStringList &arguments) {
    return RunCommandLine(arguments, std::cout, std::cerr);
}

} // namespace velmora::server
