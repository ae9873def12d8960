// Staff accounts, their sessions and the throttling of failed logins, on both databases: what the
// web pages rely on to know who is asking.

#include "ServerFixture.h"

#include "server/LoginThrottle.h"
#include "server/ServerError.h"
#include "server/StaffAccounts.h"
#include "server/StaffSessions.h"

#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

using namespace velmora::server;
using namespace servertest;

namespace {

class StaffAuthTest : public BackendTest {};

TEST_P(StaffAuthTest, APasswordIsKeptOnlyAsASlowSaltedHashAndANewOneEndsTheOldSessions) {
    StaffAccounts accounts(Context().Db());
    EXPECT_TRUE(accounts.SetPassword(QStringLiteral("alice"), QStringLiteral("first pass 1")));
    EXPECT_TRUE(accounts.SetPassword(QStringLiteral("bob"), QStringLiteral("first pass 1")));
    const std::vector<QSqlRecord> rows = Context().Db().Select(
        QStringLiteral("SELECT name, password_hash FROM staff_accounts ORDER BY name"));
    ASSERT_EQ(rows.size(), 2u);
    for (const QSqlRecord &row : rows) {
        EXPECT_TRUE(row.value(1).toString().startsWith(QLatin1String("$argon2id$")));
        EXPECT_FALSE(row.value(1).toString().contains(QLatin1String("first pass")));
    }
    // One password, two salts.
    EXPECT_NE(rows[0].value(1).toString(), rows[1].value(1).toString());

    const std::optional<StaffAccount> alice =
        accounts.Verify(QStringLiteral("alice"), QStringLiteral("first pass 1"));
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->name, QStringLiteral("alice"));
    for (const auto &[name, password] :
         {std::pair{"alice", "first pass 2"}, std::pair{"alice", ""}, std::pair{"carol", "x"},
          std::pair{"ALICE", "first pass 1"}, std::pair{"", "first pass 1"}})
        EXPECT_FALSE(accounts.Verify(QString::fromUtf8(name), QString::fromUtf8(password)))
            << name << " / " << password;

    StaffSessions sessions(Context().Db());
    const StaffSessions::Opened aliceSession = sessions.Open(alice->id, "10.0.0.1", 1000);
    const StaffSessions::Opened bobSession =
        sessions.Open(accounts.Verify("bob", "first pass 1")->id, "10.0.0.2", 1000);
    EXPECT_FALSE(accounts.SetPassword(QStringLiteral("alice"), QStringLiteral("second pass")));
    EXPECT_FALSE(accounts.Verify(QStringLiteral("alice"), QStringLiteral("first pass 1")));
    EXPECT_TRUE(accounts.Verify(QStringLiteral("alice"), QStringLiteral("second pass")));
    EXPECT_FALSE(sessions.Find(aliceSession.token, 1001));
    EXPECT_TRUE(sessions.Find(bobSession.token, 1001));
    EXPECT_EQ(Count("staff_accounts"), 2);

    for (const auto &[name, password] :
         {std::pair{"", "long enough"}, std::pair{"two words", "long enough"},
          std::pair{"tab\tname", "long enough"}, std::pair{"dave", "short"}}) {
        EXPECT_THROW(accounts.SetPassword(QString::fromUtf8(name), QString::fromUtf8(password)),
                     ServerError)
            << name;
    }
    EXPECT_EQ(Count("staff_accounts"), 2);
}

TEST_P(StaffAuthTest, ASessionIsFoundByItsCookieOnlyWhileItIsUsed) {
    StaffAccounts accounts(Context().Db());
    accounts.SetPassword(QStringLiteral("alice"), QStringLiteral("a good password"));
    const int32_t id = accounts.Verify("alice", "a good password")->id;
    StaffSessions sessions(Context().Db());

    const StaffSessions::Opened first = sessions.Open(id, "10.0.0.1", 1000);
    const StaffSessions::Opened second = sessions.Open(id, "10.0.0.1", 1000);
    const QSet<QString> tokens = {first.token, first.csrfToken, second.token, second.csrfToken};
    EXPECT_EQ(tokens.size(), 4);
    EXPECT_EQ(first.token.size(), 43); // 32 bytes, base64url
    // The table holds no cookie that would work.
    EXPECT_FALSE(Context().Db().SelectOne(
        QStringLiteral("SELECT 1 FROM staff_sessions WHERE token_hash = ? OR token_hash = ?"),
        {first.token, second.token}));

    std::optional<StaffSession> found = sessions.Find(first.token, 1000 + 3600);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->accountName, QStringLiteral("alice"));
    EXPECT_EQ(found->csrfToken, first.csrfToken);
    EXPECT_FALSE(sessions.Find(first.token + u'x', 1000));
    EXPECT_FALSE(sessions.Find(QString(), 1000));

    // Used an hour in, the first lives on past the idle time counted from its start; the
    // second, never used again, does not.
    const int64_t late = 1000 + StaffSessions::kIdleSeconds + 60;
    EXPECT_TRUE(sessions.Find(first.token, late));
    EXPECT_FALSE(sessions.Find(second.token, late));
    sessions.Close(first.token);
    EXPECT_FALSE(sessions.Find(first.token, late));

    EXPECT_TRUE(StaffSessions::TokensMatch(first.csrfToken, first.csrfToken));
    EXPECT_FALSE(StaffSessions::TokensMatch(first.csrfToken, second.csrfToken));
    EXPECT_FALSE(StaffSessions::TokensMatch(QString(), QString()));
    EXPECT_FALSE(StaffSessions::TokensMatch(first.csrfToken, first.csrfToken.left(42)));
}

TEST_P(StaffAuthTest, FiveFailedLoginsFromAnAddressMakeItsNextTriesWaitLongerEachTime) {
    LoginThrottle throttle(Context().Db());
    const QString address = QStringLiteral("192.0.2.7");
    int64_t now = 5000;
    for (int i = 0; i < LoginThrottle::kFreeAttempts; ++i)
        EXPECT_EQ(throttle.Attempt(address, now), 0) << i;
    // Another server of the database holds it back as well.
    {
        ServerContext other(config_);
        EXPECT_EQ(LoginThrottle(other.Db()).Attempt(address, now + 1), 29);
    }
    EXPECT_EQ(throttle.Attempt(QStringLiteral("192.0.2.8"), now), 0);
    now += 30;
    EXPECT_EQ(throttle.Attempt(address, now), 0);
    EXPECT_EQ(throttle.Attempt(address, now + 59), 1);
    now += 60;
    EXPECT_EQ(throttle.Attempt(address, now), 0);
    EXPECT_EQ(throttle.Attempt(address, now), 120);

    // A success starts the count afresh.
    throttle.Succeeded(address);
    for (int i = 0; i < LoginThrottle::kFreeAttempts; ++i)
        EXPECT_EQ(throttle.Attempt(address, now), 0) << i;
    EXPECT_GT(throttle.Attempt(address, now), 0);
    // So does an hour without a try; the longest wait is a quarter of an hour.
    now += LoginThrottle::kForgetSeconds + 1;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(throttle.Attempt(address, now), 0) << i;
        now += i >= LoginThrottle::kFreeAttempts - 1 ? LoginThrottle::kLongestDelaySeconds : 0;
    }
}

TEST_P(StaffAuthTest, AttemptsAtOnceGetNoMoreTriesThanAttemptsInTurn) {
    LoginThrottle throttle(Context().Db());
    std::atomic<int> allowed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i)
        threads.emplace_back([&] {
            if (throttle.Attempt(QStringLiteral("198.51.100.1"), 7000) == 0)
                ++allowed;
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(allowed, LoginThrottle::kFreeAttempts);
}

INSTANTIATE_TEST_SUITE_P(Backends, StaffAuthTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

} // namespace
