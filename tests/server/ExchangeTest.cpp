// The exchange as the server handles one request packet: written and read here with the
// program's own packet code, as the program writes and reads them.

#include "ServerFixture.h"

#include "server/ExchangeService.h"
#include "server/ServerLog.h"

#include "common/Cp1251.h"
#include "common/PackageSignature.h"
#include "common/TSecureFile.h"
#include "packet/SyncProtocol.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

#include <QDir>
#include <QFile>

#include <map>
#include <optional>

using namespace velmora::server;
using namespace servertest;
namespace sp = SyncProtocol;

namespace {

std::string Cp(const char *utf8) {
    return ToCp1251(QString::fromUtf8(utf8));
}

// A request as the program sends it; every field has the value of a fresh installation.
struct RequestSpec {
    std::string appName = sp::AppName;
    std::string userId = "-1";
    int32_t lastSuccess = -1;
    std::string stamp = "1700000123";
    std::optional<std::string> version = std::string("1.0");
    std::optional<std::vector<std::string>> contacts; // the twelve fields, code page 1251
    std::optional<std::string> log;                   // "log.txt" sent with a report
    std::optional<TParamMap> settings;                // "sini.dat" sent with a report
    std::vector<std::string> otherSections;
};

class ExchangeTest : public BackendTest {
protected:
    QString WriteRequest(const RequestSpec &spec) {
        const QString folder = dir_.path() + QStringLiteral("/client%1").arg(++requests_);
        QDir().mkpath(folder);
        const std::string base = ToCp1251(folder) + "/";
        TSyncRequest request;
        request.SetUserId(spec.userId);
        request.SetSessionTimeStamp(spec.stamp);
        request.SetLastSuccessSessionId(spec.lastSuccess);
        request.SetAppName(spec.appName);
        for (const std::string &type : spec.otherSections)
            request.AddModuleSection(type);
        if (spec.log || spec.settings) {
            pugi::xml_node section = request.AddModuleSection(sp::ErrorReportModule);
            if (spec.log) {
                WriteBytes(base + sp::LogFileName, *spec.log);
                request.AddFile(section, base + sp::LogFileName);
            }
            if (spec.settings) {
                TSecureFile::Save(*spec.settings, base + sp::SettingsFileName);
                request.AddFile(section, base + sp::SettingsFileName);
            }
        }
        if (spec.version) {
            pugi::xml_node section = request.AddModuleSection(sp::ApplicationUpdateModule);
            TSyncData::AppendChildText(section, sp::VersionElement, *spec.version);
        }
        if (spec.contacts) {
            pugi::xml_node info =
                request.AddModuleSection(sp::UserInfoModule).append_child(sp::UserInfoElement);
            for (std::size_t i = 0; i < sp::ContactElements.size(); ++i)
                TSyncData::AppendChildText(info, sp::ContactElements[i], (*spec.contacts)[i]);
        }
        const QString path = folder + QStringLiteral("/request.out");
        request.WriteToFile(ToCp1251(path), TPacketText::Utf8);
        return path;
    }

    static void WriteBytes(const std::string &path, const std::string &bytes) {
        QFile file(FromCp1251(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    ExchangeService &Service() {
        if (!service_)
            service_ = std::make_unique<ExchangeService>(Context());
        return *service_;
    }

    // Runs the exchange and reads its answer as the program does; the answer file is removed.
    std::unique_ptr<TSyncAnswer> Exchange(const QString &packetPath, bool tooLarge = false) {
        ExchangeInput input;
        input.packetPath = packetPath;
        input.clientAddress = QStringLiteral("192.0.2.7");
        input.channel = QStringLiteral("online");
        input.tooLarge = tooLarge;
        const ExchangeOutput output = Service().Handle(input);
        auto answer = std::make_unique<TSyncAnswer>();
        answer->ReadFormFile(ToCp1251(output.answerPath), TPacketText::Cp1251Refs);
        EXPECT_EQ(output.accepted, answer->ActionSucceeded());
        answers_.push_back(output.answerPath);
        return answer;
    }
    std::unique_ptr<TSyncAnswer> Exchange(const RequestSpec &spec) {
        return Exchange(WriteRequest(spec));
    }

    void TearDown() override {
        for (const QString &path : answers_)
            QFile::remove(path);
    }

    // The answer's section of that type, or a null node.
    static pugi::xml_node Section(const TSyncAnswer &answer, const char *type) {
        for (const pugi::xml_node section : answer.ModuleSections())
            if (std::string(section.attribute(sp::TypeAttribute).value()) == type)
                return section;
        return {};
    }

    // The files the exchange left in the temporary folder besides its answers.
    QStringList Leftovers() {
        QStringList names =
            QDir(Context().Files().TempFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QString &answer : answers_)
            names.removeAll(QFileInfo(answer).fileName());
        return names;
    }

    int requests_ = 0;
    std::vector<QString> answers_;
    std::unique_ptr<ExchangeService> service_;
};

TEST_P(ExchangeTest, RegistersAnInstallationAndNumbersEverySession) {
    const std::unique_ptr<TSyncAnswer> first = Exchange(RequestSpec{});
    ASSERT_TRUE(first->ActionSucceeded()) << first->GetErrorMessage();
    EXPECT_EQ(first->GetUserId(), "1");
    EXPECT_EQ(first->GetSessionId(), 1);
    EXPECT_EQ(first->GetSessionTimeStamp(), "1700000123");

    RequestSpec next;
    next.userId = first->GetUserId();
    next.lastSuccess = first->GetSessionId();
    next.stamp = "1700001923";
    const std::unique_ptr<TSyncAnswer> second = Exchange(next);
    ASSERT_TRUE(second->ActionSucceeded()) << second->GetErrorMessage();
    EXPECT_EQ(second->GetUserId(), "1");
    EXPECT_EQ(second->GetSessionId(), 2);
    EXPECT_EQ(second->GetSessionTimeStamp(), "1700001923");

    // Another installation gets a number of its own; the session numbers go on.
    const std::unique_ptr<TSyncAnswer> other = Exchange(RequestSpec{});
    EXPECT_EQ(other->GetUserId(), "2");
    EXPECT_EQ(other->GetSessionId(), 3);

    const std::optional<InstallationDetails> details = Context().Staff().Installation(1);
    ASSERT_TRUE(details);
    ASSERT_EQ(details->sessions.size(), 2u);
    EXPECT_EQ(details->sessions[0].lastSuccessSessionId, "1");
    EXPECT_EQ(details->sessions[1].lastSuccessSessionId, "-1");
    EXPECT_EQ(details->sessions[1].clientAddress, "192.0.2.7");
    EXPECT_EQ(details->sessions[0].timeStamp, "1700001923");
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
}

TEST_P(ExchangeTest, RefusesWhatItCannotServeWithAReasonAndRecordsNothing) {
    ASSERT_TRUE(Exchange(RequestSpec{})->ActionSucceeded());
    const QString garbage = dir_.path() + QStringLiteral("/garbage.out");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Protocol-Version=1.0\nXML-Length=5\nnot a packet at all");
    }
    RequestSpec otherApp;
    otherApp.appName = "velmora_2_0";
    RequestSpec stranger;
    stranger.userId = "77";
    RequestSpec nonsense;
    nonsense.userId = "0x1";
    struct Case {
        const char *what;
        QString packet;
        bool tooLarge;
        const char *message; // a phrase of the Russian text the user reads
    };
    const Case cases[] = {
        {"no packet", QString(), false, "не смог прочитать запрос"},
        {"not a packet", garbage, false, "не смог прочитать запрос"},
        {"over the limit", WriteRequest(RequestSpec{}), true, "Запрос слишком велик"},
        {"another application", WriteRequest(otherApp), false,
         "не обслуживает приложение «velmora_2_0»"},
        {"a number never issued", WriteRequest(stranger), false,
         "не знает эту установку программы (номер 77)"},
        {"not a number", WriteRequest(nonsense), false, "не знает эту установку"},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<TSyncAnswer> answer = Exchange(c.packet, c.tooLarge);
        EXPECT_FALSE(answer->ActionSucceeded()) << c.what;
        EXPECT_NE(FromCp1251(answer->GetErrorMessage()).indexOf(QString::fromUtf8(c.message)), -1)
            << c.what << ": " << FromCp1251(answer->GetErrorMessage()).toStdString();
    }
    EXPECT_EQ(Count("installations"), 1);
    EXPECT_EQ(Count("sessions"), 1);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
}

TEST_P(ExchangeTest, DeliversThePublishedChainFromTheReportedVersion) {
    const QString first = MakePackage(QStringLiteral("a.zip"), "1.0", "1.1", "1", 3000);
    const QString second = MakePackage(QStringLiteral("b.zip"), "1.1", "1.2", "2", 5000);
    Context().Packages().Publish(first);
    Context().Packages().Publish(second);

    const std::unique_ptr<TSyncAnswer> answer = Exchange(RequestSpec{});
    ASSERT_TRUE(answer->ActionSucceeded());
    const pugi::xml_node update = Section(*answer, sp::ApplicationUpdateModule);
    EXPECT_EQ(TSyncData::ChildText(update, sp::ActionResultElement), sp::HasUpdates);
    std::vector<std::pair<std::string, QString>> delivered;
    for (const pugi::xml_node file : update.children(sp::FileElement)) {
        const QString copy = dir_.path() + QStringLiteral("/got-%1").arg(delivered.size());
        answer->SaveFile(TSyncData::FileId(file), ToCp1251(copy));
        delivered.emplace_back(file.attribute(sp::NameAttribute).value(), copy);
    }
    // Each package is followed by its signature, which holds for the delivered bytes under the
    // server's key.
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered[0].first, "0001_1.0_1.1.zip");
    EXPECT_EQ(delivered[1].first, "0001_1.0_1.1.zip.sig");
    EXPECT_EQ(delivered[2].first, "0002_1.1_1.2.zip");
    EXPECT_EQ(delivered[3].first, "0002_1.1_1.2.zip.sig");
    for (const auto &[copy, original] :
         {std::pair{delivered[0].second, first}, std::pair{delivered[2].second, second}}) {
        QFile a(copy), b(original);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }
    for (std::size_t i : {0u, 2u})
        EXPECT_EQ(CheckPackageSignature(ToCp1251(delivered[i].second),
                                        ToCp1251(delivered[i + 1].second), key_->PublicKey()),
                  std::nullopt)
            << delivered[i].first;

    struct Case {
        const char *version;
        const char *actionResult;
        const char *message;
    };
    for (const Case &c : {Case{"1.1", sp::HasUpdates, ""}, Case{"1.2", sp::NoUpdatesNeeded, ""},
                          Case{"7.0", sp::False, "Для версии программы «7.0» на сервере нет"}}) {
        RequestSpec spec;
        spec.version = std::string(c.version);
        const std::unique_ptr<TSyncAnswer> other = Exchange(spec);
        ASSERT_TRUE(other->ActionSucceeded()) << c.version;
        const pugi::xml_node section = Section(*other, sp::ApplicationUpdateModule);
        EXPECT_EQ(TSyncData::ChildText(section, sp::ActionResultElement), c.actionResult)
            << c.version;
        EXPECT_EQ(FromCp1251(TSyncData::ChildText(section, sp::ErrorMessageElement))
                      .startsWith(QString::fromUtf8(c.message)),
                  true)
            << c.version;
    }
    EXPECT_EQ(Count("deliveries"), 3);

    // A package whose file or signature went missing is not delivered; the exchange itself goes
    // through.
    const std::vector<PackageRecord> published = Context().Packages().All();
    for (const auto &[version, lost] : {std::pair{"1.1", published[1].contentHash},
                                        std::pair{"1.0", published[0].signatureHash}}) {
        QFile::remove(Context().Files().PathOf(lost));
        RequestSpec broken;
        broken.version = std::string(version);
        const std::unique_ptr<TSyncAnswer> unavailable = Exchange(broken);
        ASSERT_TRUE(unavailable->ActionSucceeded());
        const pugi::xml_node section = Section(*unavailable, sp::ApplicationUpdateModule);
        EXPECT_EQ(TSyncData::ChildText(section, sp::ActionResultElement), sp::False) << version;
        EXPECT_FALSE(section.child(sp::FileElement)) << version;
    }
}

TEST_P(ExchangeTest, ContactDataArriveInTheCodePageAndAreStoredAsUnicodeWithTheirHistory) {
    std::vector<std::string> contacts;
    for (const char *value :
         {"ГБУЗ «Роддом №1»", "ОРИТН", "Россия", "Московская обл.", "Москва", "ул. Ленина", "12",
          "к. 2", "+7 (495) 123-45-67", "", "nicu@example.ru", "Иванова Ё. <И.>"})
        contacts.push_back(Cp(value));
    RequestSpec spec;
    spec.contacts = contacts;
    const std::unique_ptr<TSyncAnswer> answer = Exchange(spec);
    ASSERT_TRUE(answer->ActionSucceeded());
    EXPECT_EQ(TSyncData::ChildText(Section(*answer, sp::UserInfoModule), sp::ActionResultElement),
              sp::True);
    EXPECT_EQ(
        TSyncData::ChildText(Section(*answer, sp::ErrorReportModule), sp::ReportRequestElement),
        sp::False);

    RequestSpec changed = spec;
    changed.userId = answer->GetUserId();
    (*changed.contacts)[4] = Cp("Санкт-Петербург");
    ASSERT_TRUE(Exchange(changed)->ActionSucceeded());
    // Without contact data the answer has no such section, and the history stays.
    RequestSpec without;
    without.userId = answer->GetUserId();
    const std::unique_ptr<TSyncAnswer> plain = Exchange(without);
    EXPECT_FALSE(Section(*plain, sp::UserInfoModule));

    const std::optional<InstallationDetails> details = Context().Staff().Installation(1);
    ASSERT_TRUE(details);
    ASSERT_EQ(details->contacts.size(), 2u);
    EXPECT_EQ(details->contacts[0].values[4], QStringLiteral("Санкт-Петербург"));
    EXPECT_EQ(details->contacts[1].values[4], QStringLiteral("Москва"));
    EXPECT_EQ(details->contacts[1].values[0], QStringLiteral("ГБУЗ «Роддом №1»"));
    EXPECT_EQ(details->contacts[1].values[11], QStringLiteral("Иванова Ё. <И.>"));
    EXPECT_EQ(details->contacts[1].values[9], QString());
}

TEST_P(ExchangeTest, ErrorReportsAreAskedForWhileStaffWantThemAndStoredWithTheSettingsAsText) {
    const std::unique_ptr<TSyncAnswer> registered = Exchange(RequestSpec{});
    ASSERT_TRUE(Context().Staff().SetReportsRequested(1, true));

    RequestSpec report;
    report.userId = registered->GetUserId();
    report.log = Cp("12.05.2024 03:12:45 Ошибка чтения\r\n") + std::string(100000, 'x');
    report.settings = TParamMap{{"ProxyHost", Cp("прокси.local")}, {"firstLaunch", "false"}};
    const std::unique_ptr<TSyncAnswer> answer = Exchange(report);
    ASSERT_TRUE(answer->ActionSucceeded()) << FromCp1251(answer->GetErrorMessage()).toStdString();
    EXPECT_EQ(
        TSyncData::ChildText(Section(*answer, sp::ErrorReportModule), sp::ReportRequestElement),
        sp::True);

    const std::optional<InstallationDetails> details = Context().Staff().Installation(1);
    ASSERT_TRUE(details);
    ASSERT_EQ(details->reports.size(), 1u);
    const ReportSummary &stored = details->reports[0];
    EXPECT_EQ(stored.settingsText, QStringLiteral("ProxyHost=прокси.local\nfirstLaunch=false\n"));
    QFile log(Context().Files().PathOf(stored.logHash));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().toStdString(), *report.log);
    EXPECT_EQ(stored.settingsSize, QFileInfo(Context().Files().PathOf(stored.settingsHash)).size());
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();

    ASSERT_TRUE(Context().Staff().SetReportsRequested(1, false));
    RequestSpec after;
    after.userId = registered->GetUserId();
    EXPECT_EQ(TSyncData::ChildText(Section(*Exchange(after), sp::ErrorReportModule),
                                   sp::ReportRequestElement),
              sp::False);
}

TEST_P(ExchangeTest, ASectionOfAnotherTypeIsAnsweredByNoneAndLogged) {
    QStringList logged;
    const LogSink previous =
        SetLogSink([&logged](LogLevel, const QString &line) { logged << line; });
    RequestSpec spec;
    spec.otherSections = {sp::MessengerModule, "WeatherModule"};
    const std::unique_ptr<TSyncAnswer> answer = Exchange(spec);
    SetLogSink(previous);
    ASSERT_TRUE(answer->ActionSucceeded());
    EXPECT_FALSE(Section(*answer, sp::MessengerModule));
    EXPECT_FALSE(Section(*answer, "WeatherModule"));
    EXPECT_TRUE(Section(*answer, sp::ApplicationUpdateModule));
    EXPECT_EQ(logged.filter(QStringLiteral("'WeatherModule' is not answered")).size(), 1)
        << logged.join(u'\n').toStdString();
    EXPECT_EQ(logged.filter(QStringLiteral("'MessengerModule' is not answered")).size(), 1);
}

TEST_P(ExchangeTest, AnExchangeThatFailsHalfWayLeavesNoRowsAndNoFiles) {
    // The report's row cannot be written: everything before it in the exchange goes too.
    Context().Db().ExecRaw(QStringLiteral("DROP TABLE reports"));
    RequestSpec spec;
    spec.log = std::string("log");
    spec.settings = TParamMap{{"firstLaunch", "false"}};
    spec.contacts = std::vector<std::string>(12, "x");
    const std::unique_ptr<TSyncAnswer> answer = Exchange(spec);
    EXPECT_FALSE(answer->ActionSucceeded());
    EXPECT_NE(FromCp1251(answer->GetErrorMessage()).indexOf(QStringLiteral("Повторите")), -1);
    EXPECT_EQ(Count("installations"), 0);
    EXPECT_EQ(Count("sessions"), 0);
    EXPECT_EQ(Count("contacts"), 0);
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
    // Only the temporary folder is in the files folder: no received file was kept.
    EXPECT_EQ(QDir(Context().Files().Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("tmp")});
}

INSTANTIATE_TEST_SUITE_P(Backends, ExchangeTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

} // namespace
