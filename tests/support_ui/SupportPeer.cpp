// A support server on 127.0.0.1 for trying the installed program by hand:
//   velmora_support_peer <installed program's directory> [version to deliver, default 1.1]
//                        [seconds the update script takes, default 0]
//                        [deliver | refuse | refuse-update, default deliver]
//                        [signing key file of velmora-server]
// It prepares the installation for an exchange (installed version 1.0, an exchange required,
// contact data entered, the first start behind, "SyncURL" pointing here), then answers every
// request, and prints what it received. deliver: an update package to the given version, signed
// with the key file when one is given (build/dev-update-key/update-signing.key for a program that
// scripts/run built), otherwise unsigned, which a program built with a key refuses.
// refuse: a refusal whose text is HTML (a heading, a picture from the disk, a link) and 5000
// lines. refuse-update: an accepted answer whose update section refuses in 20-point red HTML.
// Ends on Enter or when stdin closes.
#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support/PackageKit.h"
#include "support/SyncTestKit.h"
#include "support/TestUpdateKey.h"
#include "sync/TUserInfoModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s <application directory> [version] [script seconds] "
                     "[deliver|refuse|refuse-update] [signing key file]\n",
                     argv[0]);
        return 2;
    }
    const std::string version = argc > 2 ? argv[2] : "1.1";
    const std::string scriptSeconds = argc > 3 ? std::to_string(std::atoi(argv[3])) : "0";
    const std::string mode = argc > 4 ? argv[4] : "deliver";
    std::string appPath = ToCp1251(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    if (appPath.back() != '/')
        appPath += '/';
    TAppConfig &config = TAppConfig::Instance();
    config.Init(appPath);

    QTemporaryDir scratch;
    const std::string zip = scratch.path().toStdString() + "/update.zip";
    packagekit::WriteZip(zip,
                         {{"mess.dat", packagekit::MessDat("1", "1.0", version)},
                          {"todo.bat", "#!/bin/sh\nsleep " + scriptSeconds + "\necho \"update " +
                                           version + " installed into $1\"\n"}});
    const std::string package = packagekit::ReadFile(zip);
    std::optional<TestSigningKey> signer;
    if (argc > 5) {
        signer = TestSigningKey::FromServerKeyFile(argv[5]);
        if (!signer) {
            std::fprintf(stderr, "%s holds no signing key\n", argv[5]);
            return 2;
        }
    }

    synctest::LoopbackPeer peer([&](const std::string &request) {
        std::printf("request of %zu bytes from %s, sections:", request.size(),
                    synctest::SyncTest::HeaderOf(request, "appName").c_str());
        for (const std::string &section : synctest::SyncTest::SectionsOf(request))
            std::printf(" %s", section.c_str());
        std::printf("\n");
        std::fflush(stdout);
        const std::string stamp = synctest::SyncTest::HeaderOf(request, "sessionTimeStamp");
        // Texts as the server escapes them in its XML, Cyrillic as references.
        const auto escaped = [](const QString &text) {
            return synctest::Refs(text.toHtmlEscaped().toUtf8().constData());
        };
        if (mode == "refuse") {
            QString text = QStringLiteral(
                "<h1>Срочно обновите программу</h1><img src=\"/usr/share/pixmaps/debian-logo.png\">"
                "<p><a href=\"http://evil.example/fix\">Скачайте исправление здесь</a></p>");
            for (int i = 1; i <= 5000; ++i)
                text += QStringLiteral("\nстрока %1").arg(i);
            return synctest::MakePacket(
                synctest::AnswerXml("false", stamp, "1", "1001", "", escaped(text)));
        }
        if (mode == "refuse-update")
            return synctest::MakePacket(synctest::AnswerXml(
                "true", stamp, "1", "1001",
                "<module type=\"ApplicationUpdateModule\"><actionResult>denied</actionResult>"
                "<errorMessage>" +
                    escaped(QStringLiteral("<font size=\"20\" color=\"red\">Обновление "
                                           "запрещено. Звоните: 8-800-000-00-00</font>")) +
                    "</errorMessage></module>"));
        const std::string name = "update_" + version + ".zip";
        std::string files = "<file id=\"0\" name=\"" + name + "\" size=\"" +
                            std::to_string(package.size()) + "\"/>";
        std::vector<std::string> attachments = {package};
        if (signer) {
            attachments.push_back(signer->Signature(package));
            files += "<file id=\"1\" name=\"" + name + ".sig\" size=\"64\"/>";
        }
        const std::string sections =
            "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>" +
            files +
            "</module><module type=\"UserInfoModule\"><actionResult>true</actionResult>"
            "</module>";
        return synctest::MakePacket(synctest::AnswerXml("true", stamp, "1", "1001", sections),
                                    attachments);
    });

    config.WriteString("SyncURL", peer.Url(), false);
    config.WriteString("ApplicationVersion", "1.0", false);
    config.WriteInteger("LastSMState", 1, true);
    config.WriteBool("firstLaunch", false, true);
    config.WriteBool("UserInfoEntered", true, true);
    for (const char *key : TUserInfoModule::ContactKeys)
        config.WriteString(key, ToCp1251(QStringLiteral("проба")), true);
    config.WriteString("eMail", "test@example.org", true);

    std::printf("serving %s; installation %s prepared (version 1.0, exchange required)\n",
                peer.Url().c_str(), appPath.c_str());
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
