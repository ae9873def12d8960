// The program's side of an exchange by file, for the browser test: the sync layer writes the
// ".out" file as the offline wizard does, and applies an ".in" file as "Принять файл" does,
// installing what it delivered. Prints what the installation looks like afterwards as
// "key=value" lines (UTF-8), and ends with status 0 only when the exchange went through.
//
//   velmora_offline_client APPDIR write REQUEST.out [KEY=VALUE ...]  (KEY=VALUE go into
//       "sini.dat" first: the contact data, say)
//   velmora_offline_client APPDIR apply ANSWER.in
//   velmora_offline_client vendor-key KEYFILE  (writes the key whose signatures this program
//       accepts, the tests' vendor key, as velmora-server keeps its signing key)

#include "common/AppDirectory.h"
#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support/FakeSupportUi.h"
#include "support/SyncTestKit.h"
#include "support/TestUpdateKey.h"
#include "sync/TAppSupportSystem.h"
#include "sync/TSyncState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: velmora_offline_client APPDIR write REQUEST.out [KEY=VALUE ...]\n"
               "       velmora_offline_client APPDIR apply ANSWER.in\n"
               "       velmora_offline_client vendor-key KEYFILE\n",
               stderr);
    return 2;
}

void Print(const std::string &key, const std::string &cp1251) {
    std::printf("%s=%s\n", key.c_str(), FromCp1251(cp1251).toUtf8().constData());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("vendor-key")) {
        // The server of the browser test signs with the key this program trusts.
        QFile key(args[2]);
        const std::string text = TestSigningKey::Vendor().ServerKeyFileText();
        const bool written = key.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                             key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                             key.write(text.data(), qint64(text.size())) == qint64(text.size());
        return written ? 0 : 1;
    }
    if (args.size() < 4)
        return Usage();
    const QString command = args[2];
    const std::string file = ToCp1251(QDir::current().absoluteFilePath(args[3]));
    if (!QDir().mkpath(args[1]))
        return Usage();
    SetApplicationDirectory(QDir(args[1]).absolutePath());
    TAppConfig &settings = TAppConfig::Instance();
    settings.Init();

    FakeSupportUi ui;
    synctest::EventLog events;
    bool ok = false;
    {
        TAppSupportSystem support(ui);
        events.Listen(support);
        if (command == QLatin1String("write")) {
            // An installation that has been through its first start with the version 1.0.0.
            if (settings.ReadString("ApplicationVersion", "0", false) == "0")
                settings.WriteString("ApplicationVersion", "1.0.0", false);
            settings.WriteBool("firstLaunch", false, true);
            for (const QString &pair : args.mid(4)) {
                const qsizetype equals = pair.indexOf(u'=');
                if (equals <= 0)
                    return Usage();
                settings.WriteString(ToCp1251(pair.left(equals)), ToCp1251(pair.mid(equals + 1)),
                                     true);
            }
            support.SaveOutgoingPacket(file);
            ok = support.GetState() == TSyncState::AwaitingAnswer;
        } else if (command == QLatin1String("apply")) {
            support.AcceptAnswerFile(file);
            ok = support.GetState() == TSyncState::Idle;
        } else {
            return Usage();
        }
        Print("state", std::to_string(support.GetState()));
    }
    // Read with the program's own defaults, which a read stores.
    Print("ApplicationVersion", settings.ReadString("ApplicationVersion", "0", false));
    Print("ErrorReport", settings.ReadString("ErrorReport", "false", false));
    Print("ApplicationId", settings.ReadString("ApplicationId", "-1", true));
    Print("LastSuccessSessionId", settings.ReadString("LastSuccessSessionId", "-1", true));
    Print("LastSessionTimeStamp", settings.ReadString("LastSessionTimeStamp", "0", true));
    for (const std::string &line : events.Lines) {
        Print("event", line);
        if (line.rfind("error", 0) == 0 || line.rfind("network", 0) == 0)
            ok = false;
    }
    for (const std::string &call : ui.Calls)
        Print("ui", call);
    return ok ? 0 : 1;
}
