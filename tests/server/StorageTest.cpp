// The storage of the server, one table of cases run against SQLite and PostgreSQL alike.

#include "ServerFixture.h"

#include "server/Migrations.h"
#include "server/ServerError.h"

#include <QDir>
#include <QFileInfo>

#include <set>
#include <thread>
#include <vector>

using namespace velmora::server;
using namespace servertest;

namespace {

class StorageTest : public BackendTest {
protected:
    ExchangeRecord Exchange(int32_t installation, bool isNew, const QString &organisation) {
        return RecordedExchange(installation, isNew, organisation);
    }
};

TEST_P(StorageTest, MigrationsAreAppliedOnceAndANewerSchemaIsRefused) {
    const int latest = Migrations().back().number;
    EXPECT_EQ(Context().Db().SchemaVersion(), latest);
    {
        // A second server on the same database finds nothing to do.
        Database again(DatabaseAddress::Parse(config_.DatabaseUrl()));
        EXPECT_EQ(again.SchemaVersion(), latest);
    }
    EXPECT_EQ(Count("schema_migrations"), int(Migrations().size()));

    Context().Db().Execute(
        QStringLiteral(
            "INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, 0)"),
        {latest + 1, QStringLiteral("from a newer server")});
    try {
        Database newer(DatabaseAddress::Parse(config_.DatabaseUrl()));
        ADD_FAILURE() << "a database of a newer schema was opened";
    } catch (const ServerError &error) {
        EXPECT_NE(std::string(error.what()).find("newer"), std::string::npos) << error.what();
    }
}

TEST_P(StorageTest, SequencesHandOutEveryNumberOnceAcrossThreads) {
    Database &db = Context().Db();
    EXPECT_EQ(db.NextValue("installation_ids"), 1);
    std::vector<std::vector<int32_t>> taken(4);
    std::vector<std::thread> threads;
    for (auto &values : taken)
        threads.emplace_back([&db, &values] {
            for (int i = 0; i < 50; ++i)
                values.push_back(db.NextValue("session_ids"));
        });
    for (std::thread &thread : threads)
        thread.join();
    std::set<int32_t> all;
    for (const auto &values : taken)
        all.insert(values.begin(), values.end());
    EXPECT_EQ(all.size(), 200u);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 200);
    EXPECT_EQ(db.NextValue("installation_ids"), 2);
    EXPECT_THROW(db.NextValue("no_such_sequence"), ServerError);
}

TEST_P(StorageTest, AnExchangeIsRecordedWholeAndStaffReadItBack) {
    const PackageRecord package =
        Context().Packages().Publish(MakePackage(QStringLiteral("a.zip"), "1.0", "1.1"));
    const int32_t id = Context().Db().NextValue("installation_ids");

    ExchangeRecord first = Exchange(id, true, QStringLiteral("Роддом №1 <б>"));
    first.delivered = {package.id};
    first.updateResult = QStringLiteral("hasUpdates");
    first.report = ReceivedReport{QString(64, u'a'), 10, QString(64, u'b'), 20,
                                  QStringLiteral("ProxyHost=прокси\nfirstLaunch=false\n")};
    Context().Exchanges().Record(first);

    ExchangeRecord second = Exchange(id, false, QStringLiteral("Перинатальный центр"));
    second.version = QStringLiteral("1.1");
    second.lastSuccessSessionId = QString::number(first.sessionId);
    Context().Exchanges().Record(second);

    const std::optional<InstallationState> state = Context().Exchanges().Installation(id);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->reportsRequested);
    EXPECT_FALSE(Context().Exchanges().Installation(id + 1));

    const std::vector<InstallationSummary> list = Context().Staff().Installations();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].contacts[0], QStringLiteral("Перинатальный центр"));
    EXPECT_EQ(list[0].version, QStringLiteral("1.1"));
    EXPECT_EQ(list[0].lastExchange, second.receivedAt);

    const std::optional<InstallationDetails> details = Context().Staff().Installation(id);
    ASSERT_TRUE(details);
    ASSERT_EQ(details->contacts.size(), 2u);
    EXPECT_EQ(details->contacts[0].values[0], QStringLiteral("Перинатальный центр"));
    EXPECT_EQ(details->contacts[1].values[0], QStringLiteral("Роддом №1 <б>"));
    EXPECT_EQ(details->contacts[1].values[11], QStringLiteral("-"));
    ASSERT_EQ(details->sessions.size(), 2u);
    EXPECT_EQ(details->sessions[0].lastSuccessSessionId, QString::number(first.sessionId));
    EXPECT_EQ(details->sessions[1].delivered, QStringList{QStringLiteral("1.0 -> 1.1")});
    EXPECT_EQ(details->sessions[1].clientAddress, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(details->sessions[1].timeStamp, QStringLiteral("1700000000"));
    ASSERT_EQ(details->reports.size(), 1u);
    EXPECT_EQ(details->reports[0].settingsText,
              QStringLiteral("ProxyHost=прокси\nfirstLaunch=false\n"));
    EXPECT_EQ(details->reports[0].logSize, 10);
    EXPECT_EQ(details->reports[0].sessionId, first.sessionId);

    EXPECT_TRUE(Context().Staff().SetReportsRequested(id, true));
    EXPECT_TRUE(Context().Exchanges().Installation(id)->reportsRequested);
    EXPECT_FALSE(Context().Staff().SetReportsRequested(id + 1, true));
}

TEST_P(StorageTest, AnExchangeThatFailsHalfWayLeavesNoRow) {
    const int32_t id = Context().Db().NextValue("installation_ids");
    const ExchangeRecord first = Exchange(id, true, QStringLiteral("first"));
    Context().Exchanges().Record(first);

    // A new installation whose session number is taken: the installation row is written, the
    // session row fails, and the whole exchange goes.
    ExchangeRecord clash =
        Exchange(Context().Db().NextValue("installation_ids"), true, QStringLiteral("second"));
    clash.sessionId = first.sessionId;
    EXPECT_THROW(Context().Exchanges().Record(clash), ServerError);
    EXPECT_EQ(Count("installations"), 1);
    EXPECT_EQ(Count("sessions"), 1);
    EXPECT_EQ(Count("contacts"), 1);

    // The connection is usable again at once.
    Context().Exchanges().Record(Exchange(id, false, QStringLiteral("third")));
    EXPECT_EQ(Count("sessions"), 2);
}

TEST_P(StorageTest, PublishingKeepsTheChainFreeOfForksAndLoops) {
    PackageCatalog &packages = Context().Packages();
    const PackageRecord a = packages.Publish(MakePackage(QStringLiteral("a.zip"), "1.0", "1.1"));
    const PackageRecord b = packages.Publish(MakePackage(QStringLiteral("b.zip"), "1.1", "1.2"));
    EXPECT_TRUE(Context().Files().Contains(a.contentHash));
    EXPECT_EQ(a.fileName, QStringLiteral("a.zip"));

    struct Refused {
        const char *from;
        const char *to;
        const char *why;
    };
    for (const Refused &c : {Refused{"1.0", "1.5", "fork"}, Refused{"1.2", "1.0", "loop"},
                             Refused{"1.2", "1.1", "loop"}, Refused{"1.3", "1.3", "same"}}) {
        try {
            packages.Publish(MakePackage(QStringLiteral("x.zip"), c.from, c.to));
            ADD_FAILURE() << c.from << " -> " << c.to << " was published";
        } catch (const ServerError &error) {
            EXPECT_NE(std::string(error.what()).find(c.why), std::string::npos) << error.what();
        }
    }
    // Nothing of a refused package stays behind.
    EXPECT_EQ(packages.All().size(), 2u);
    EXPECT_TRUE(QDir(Context().Files().TempFolder()).isEmpty());

    EXPECT_THROW(packages.Retire(QStringLiteral("1.0")), ServerError);
    ASSERT_EQ(packages.Retire(QStringLiteral("1.1")).size(), 1u);
    // The version is free to be left in another direction now.
    const PackageRecord c = packages.Publish(MakePackage(QStringLiteral("c.zip"), "1.0", "1.2"));
    const UpdateChain chain = packages.Chain();
    const UpdateChain::Delivery from10 = chain.From(QStringLiteral("1.0"), 1 << 30);
    ASSERT_EQ(from10.packages.size(), 1u);
    EXPECT_EQ(from10.packages[0].id, c.id);
    // A version only a retired package knew is still known: nothing to deliver, not unknown.
    EXPECT_EQ(chain.From(QStringLiteral("1.1"), 1 << 30).packages[0].id, b.id);
    EXPECT_EQ(chain.From(QStringLiteral("1.2"), 1 << 30).what, UpdateChain::Outcome::Current);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

} // namespace
