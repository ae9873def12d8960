// The staff's commands, run as the program runs them.

#include "ServerFixture.h"

#include "server/CommandLine.h"
#include "server/StaffAccounts.h"

#include "common/Cp1251.h"
#include "common/PackageSignature.h"

#include <QFile>

#include <sys/stat.h>

#include <sstream>

using namespace velmora::server;
using namespace servertest;

namespace {

QByteArray ReadWhole(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class CommandLineTest : public BackendTest {
protected:
    // Standard input is what `input` holds, never the terminal.
    Outcome Run(const QStringList &arguments, const std::string &input = std::string()) {
        std::ostringstream out, err;
        std::istringstream in(input);
        const int status = RunCommandLine(
            QStringList{QStringLiteral("velmora-server"), QStringLiteral("--data"), dir_.path(),
                        QStringLiteral("--database"), config_.database} +
                arguments,
            out, err, in);
        return {status, out.str(), err.str()};
    }

    // An installation as an exchange leaves it, with the contact data given (the rest "-").
    void Register(const std::map<int, QString> &fields, const QString &version) {
        ExchangeRecord exchange =
            RecordedExchange(Context().Db().NextValue("installation_ids"), true, QString());
        exchange.version = version;
        for (const auto &[index, value] : fields)
            (*exchange.contacts)[std::size_t(index)] = value;
        Context().Exchanges().Record(exchange);
    }
};

TEST_P(CommandLineTest, AWrongCommandLineSaysHowAndEndsWithStatusTwo) {
    for (const QStringList &arguments :
         {QStringList{}, QStringList{"frobnicate"}, QStringList{"--verbose", "installations"},
          QStringList{"publish"}, QStringList{"installation", "abc"},
          QStringList{"request-reports", "1", "maybe"}, QStringList{"serve", "--port", "1"},
          QStringList{"retire", "1.0", "1.1"}}) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_NE(outcome.err.find("usage: velmora-server"), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(Run({"--help"}).status, 0);
}

TEST_P(CommandLineTest, StaffPublishListAskAndExport) {
    Outcome outcome = Run({"publish", MakePackage("a.zip", "1.0", "1.1", "2")});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "published package 1: version 1.0 -> 1.1, installed by the main "
                           "program, " +
                               std::to_string(QFile(dir_.filePath("a.zip")).size()) + " bytes\n");
    outcome = Run({"publish", MakePackage("b.zip", "1.0", "2.0")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("fork"), std::string::npos) << outcome.err;
    EXPECT_EQ(Run({"publish", dir_.filePath("none.zip")}).status, 1);

    outcome = Run({"installations"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "id  organisation  city  version  last exchange\n0 installation(s)\n");

    Register({{0, QStringLiteral("Роддом №1")},
              {4, QStringLiteral("Тверь")},
              {8, QStringLiteral("+7 (4822) 12-34-56")}},
             QStringLiteral("1.0"));
    Register({{0, QStringLiteral("=HYPERLINK(\"http://evil\",\"click\")")},
              {4, QStringLiteral("Omsk, centre")},
              {8, QStringLiteral("-2+3+cmd|' /C calc'!A0")}},
             QStringLiteral("1.1"));
    outcome = Run({"installations"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("1   Роддом №1"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Тверь"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("2 installation(s)"), std::string::npos) << outcome.out;

    outcome = Run({"installation", "1"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("organisation    : Роддом №1"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("error reports requested: no"), std::string::npos);
    EXPECT_EQ(Run({"installation", "9"}).status, 1);

    EXPECT_EQ(Run({"request-reports", "2", "on"}).status, 0);
    EXPECT_TRUE(Context().Exchanges().Installation(2)->reportsRequested);
    EXPECT_EQ(Run({"request-reports", "9", "on"}).status, 1);

    const QString csv = dir_.filePath("contacts.csv");
    EXPECT_EQ(Run({"export-contacts", csv}).status, 0);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4); // the header, two installations, the empty rest
    EXPECT_EQ(lines[0], "id,organisation,department,country,region,city,street,building number,"
                        "building,telephone,fax,e-mail,contact person,version,last exchange,"
                        "reports requested");
    EXPECT_TRUE(lines[1].startsWith("1,Роддом №1,-,-,-,Тверь,-,-,-,+7 (4822) 12-34-56,-,-,-,1.0,"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(",no"));
    // What a spreadsheet would run is kept as text; commas and quotes are quoted.
    EXPECT_TRUE(lines[2].startsWith(
        "2,\"'=HYPERLINK(\"\"http://evil\"\",\"\"click\"\")\",-,-,-,\"Omsk, centre\",-,-,-,"
        "'-2+3+cmd|' /C calc'!A0,"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",yes"));

    EXPECT_EQ(Run({"retire", "1.1"}).out, "retired package 1: version 1.0 -> 1.1\n");
    EXPECT_EQ(Run({"retire", "1.1"}).status, 1);
}

TEST_P(CommandLineTest, KeygenMakesAPrivateKeyOnceAndEveryPublishedPackageIsSignedWithIt) {
    const QString keyFile = dir_.filePath("keys/vendor.key");
    const QStringList withKey = {"--signing-key", keyFile};
    const auto signatureHolds = [&](const PackageRecord &package, const TPublicKey &key) {
        const FileStore &files = Context().Files();
        return CheckPackageSignature(ToCp1251(files.PathOf(package.contentHash)),
                                     ToCp1251(files.PathOf(package.signatureHash)), key);
    };

    // Without a key nothing is published.
    Outcome outcome = Run(withKey + QStringList{"publish", MakePackage("a.zip", "1.0", "1.1")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("velmora-server keygen"), std::string::npos) << outcome.err;
    EXPECT_TRUE(Context().Packages().All().empty());

    // The key file is the owner's alone, whatever the umask; the public key is the only output.
    const mode_t umaskBefore = ::umask(0);
    outcome = Run(withKey + QStringList{"keygen"});
    ::umask(umaskBefore);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_FALSE(outcome.out.empty());
    EXPECT_EQ(outcome.out.back(), '\n');
    const std::optional<TPublicKey> key =
        ParsePublicKey(outcome.out.substr(0, outcome.out.size() - 1));
    ASSERT_TRUE(key) << outcome.out;
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(Run(withKey + QStringList{"public-key"}).out, outcome.out);

    // A second keygen keeps the key.
    const QByteArray secret = ReadWhole(keyFile);
    outcome = Run(withKey + QStringList{"keygen"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("--force"), std::string::npos) << outcome.err;
    EXPECT_EQ(ReadWhole(keyFile), secret);

    outcome = Run(withKey + QStringList{"publish", dir_.filePath("a.zip")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const PackageRecord first = Context().Packages().All().at(0);
    EXPECT_EQ(signatureHolds(first, *key), std::nullopt);

    // A replaced key signs what comes next; what was published keeps its signature.
    outcome = Run(withKey + QStringList{"keygen", "--force"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::optional<TPublicKey> newKey =
        ParsePublicKey(outcome.out.substr(0, outcome.out.size() - 1));
    ASSERT_TRUE(newKey);
    EXPECT_NE(*newKey, *key);
    ASSERT_EQ(Run(withKey + QStringList{"publish", MakePackage("b.zip", "1.1", "1.2")}).status, 0);
    const PackageRecord second = Context().Packages().All().at(1);
    EXPECT_EQ(signatureHolds(second, *newKey), std::nullopt);
    EXPECT_NE(signatureHolds(second, *key), std::nullopt);
    EXPECT_EQ(signatureHolds(first, *key), std::nullopt);

    // A damaged key signs nothing.
    QFile damaged(keyFile);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(secret.left(40) + "\n");
    damaged.close();
    outcome = Run(withKey + QStringList{"publish", MakePackage("c.zip", "1.2", "1.3")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("holds no signing key"), std::string::npos) << outcome.err;
    EXPECT_EQ(Context().Packages().All().size(), 2u);
}

TEST_P(CommandLineTest, AddStaffTakesThePasswordAsOneLineOfStandardInput) {
    Outcome outcome = Run({"add-staff", "alice"}, "correct horse\r\nnext line\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "staff account alice created; it logs in at "
                           "http://127.0.0.1:8080/staff/login\n");
    StaffAccounts accounts(Context().Db());
    EXPECT_TRUE(accounts.Verify(QStringLiteral("alice"), QStringLiteral("correct horse")));

    outcome = Run({"add-staff", "alice"}, "another horse");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "staff account alice has a new password; its sessions have ended\n");
    EXPECT_TRUE(accounts.Verify(QStringLiteral("alice"), QStringLiteral("another horse")));

    const struct {
        QStringList arguments;
        std::string input;
        int status;
        const char *says;
    } refusals[] = {
        {{"add-staff", "bob"}, "", 1, "no password on standard input"},
        {{"add-staff", "bob"}, "short\n", 1, "at least 8 characters"},
        {{"add-staff", "two words"}, "long enough\n", 1, "no spaces"},
        {{"add-staff"}, "long enough\n", 2, "usage: velmora-server [options] add-staff NAME"},
    };
    for (const auto &refusal : refusals) {
        outcome = Run(refusal.arguments, refusal.input);
        EXPECT_EQ(outcome.status, refusal.status) << refusal.input;
        EXPECT_NE(outcome.err.find(refusal.says), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(Count("staff_accounts"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, CommandLineTest, ::testing::Values(Backend::Sqlite),
                         BackendName);

} // namespace
