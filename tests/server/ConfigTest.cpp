#include "server/Database.h"
#include "server/ServerConfig.h"
#include "server/ServerError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora::server;

namespace {

void Write(const QString &path, const char *text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Runs in a scratch working folder, as the server resolves relative paths against it.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        root_ = QDir(dir_.path()).canonicalPath();
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QTemporaryDir dir_;
    QString previous_;
    QString root_;
};

TEST_F(ConfigTest, DefaultsServeTheDataFolderOnTheLoopback) {
    const ServerConfig config = LoadConfig({});
    EXPECT_EQ(config.dataDir, root_ + "/server-data");
    EXPECT_EQ(config.DatabaseUrl(), "sqlite:" + root_ + "/server-data/velmora.sqlite");
    EXPECT_EQ(config.FilesFolder(), root_ + "/server-data/files");
    EXPECT_EQ(config.PublicSyncUrl(), "http://127.0.0.1:8080/sync");
    EXPECT_EQ(config.PublicFormUrl(), "http://127.0.0.1:8080/form");
    EXPECT_EQ(config.appNames, QStringList{"velmora_1_1"});
}

TEST_F(ConfigTest, TheFileIsReadAndTheCommandLineOverridesIt) {
    Write(root_ + "/server-data/velmora-server.ini",
          "# the vendor's server\n[server]\nlisten = 0.0.0.0:9000\ndatabase = sqlite:db/v.sqlite\n"
          "files = /srv/files\nsync_url = https://support.example/sync\n"
          "max_request_size = 64M\nworkers = 4\n");
    ServerConfig config = LoadConfig({});
    EXPECT_EQ(config.listenHost, "0.0.0.0");
    EXPECT_EQ(config.listenPort, 9000);
    // Relative to the file's folder.
    EXPECT_EQ(config.DatabaseUrl(), "sqlite:" + root_ + "/server-data/db/v.sqlite");
    EXPECT_EQ(config.FilesFolder(), "/srv/files");
    EXPECT_EQ(config.PublicSyncUrl(), "https://support.example/sync");
    EXPECT_EQ(config.PublicFormUrl(), "http://127.0.0.1:9000/form");
    EXPECT_EQ(config.maxRequestBytes, 64 << 20);
    EXPECT_EQ(config.workers, 4);

    ConfigOverrides overrides;
    overrides.database = "sqlite:other.sqlite";
    overrides.listen = "[::1]:8181";
    config = LoadConfig(overrides);
    EXPECT_EQ(config.DatabaseUrl(), "sqlite:" + root_ + "/other.sqlite");
    EXPECT_EQ(config.listenHost, "::1");
    EXPECT_EQ(config.PublicFormUrl(), "http://[::1]:8181/form");

    // Another data folder has no file: defaults again.
    overrides = {};
    overrides.dataDir = "elsewhere";
    config = LoadConfig(overrides);
    EXPECT_EQ(config.listenPort, 8080);
    EXPECT_EQ(config.FilesFolder(), root_ + "/elsewhere/files");

    overrides = {};
    overrides.configFile = "missing.ini";
    EXPECT_THROW(LoadConfig(overrides), ServerError);
}

TEST_F(ConfigTest, AFaultyLineIsNamedWithItsFileAndNumber) {
    struct Case {
        const char *text;
        const char *expected;
    };
    for (const Case &c : {
             Case{"listen = 127.0.0.1:8080\nlisen = 1\n", "line 2: unknown key 'lisen'"},
             Case{"just words\n", "line 1: expected 'key = value'"},
             Case{"max_request_size = lots\n", "line 1: 'lots' is not a size"},
             Case{"listen = 127.0.0.1\n", "line 1: '127.0.0.1' is not HOST:PORT"},
             Case{"listen = host:70000\n", "is not HOST:PORT"},
             Case{"workers = 0\n", "line 1: '0' is not a whole number from 1 to 256"},
             Case{"max_package_size = 2G\n", "max_package_size must be positive and not above"},
             Case{"max_request_size = 3G\n", "max_request_size must lie between"},
             Case{"app_names = ,\n", "app_names names no application"},
         }) {
        Write(root_ + "/c.ini", c.text);
        ConfigOverrides overrides;
        overrides.configFile = "c.ini";
        try {
            LoadConfig(overrides);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const ServerError &error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
                << error.what();
        }
    }
}

TEST(ConfigValues, SizesAndAddresses) {
    for (const auto &[text, bytes] :
         std::vector<std::pair<const char *, int64_t>>{{"4096", 4096},
                                                       {"64K", 64 << 10},
                                                       {"256 MiB", 256 << 20},
                                                       {"1g", int64_t(1) << 30},
                                                       {"12B", 12}}) {
        EXPECT_EQ(ParseSize(text), bytes) << text;
    }
    for (const char *bad : {"", "-1", "1.5M", "12T", "M"})
        EXPECT_THROW(ParseSize(bad), ServerError) << bad;

    QString host;
    int port = 0;
    ParseListen("localhost:0", host, port);
    EXPECT_EQ(host, "localhost");
    EXPECT_EQ(port, 0);
    for (const char *bad : {"8080", ":8080", "[::1]", "::1:8080", "host:-1"})
        EXPECT_THROW(ParseListen(bad, host, port), ServerError) << bad;
}

TEST(ConfigValues, DatabaseAddresses) {
    const DatabaseAddress sqlite = DatabaseAddress::Parse("sqlite:/srv/v.sqlite");
    EXPECT_EQ(sqlite.dialect, SqlDialect::Sqlite);
    EXPECT_EQ(sqlite.sqlitePath, "/srv/v.sqlite");

    const DatabaseAddress pg =
        DatabaseAddress::Parse("postgresql://staff:p%40ss%3Bword@db.example:5433/"
                               "velmora?sslmode=require&connect_timeout=5");
    EXPECT_EQ(pg.dialect, SqlDialect::Postgres);
    EXPECT_EQ(pg.host, "db.example");
    EXPECT_EQ(pg.port, 5433);
    EXPECT_EQ(pg.user, "staff");
    EXPECT_EQ(pg.password, "p@ss;word");
    EXPECT_EQ(pg.name, "velmora");
    EXPECT_EQ(pg.options, "sslmode=require;connect_timeout=5");
    EXPECT_EQ(pg.Display(), "postgresql://staff@db.example:5433/velmora");

    const DatabaseAddress socket =
        DatabaseAddress::Parse("postgres:///velmora?host=/run/postgresql&user=v");
    EXPECT_EQ(socket.host, "/run/postgresql");
    EXPECT_EQ(socket.user, "v");
    EXPECT_EQ(socket.port, -1);

    for (const char *bad : {"sqlite:", "mysql://h/db", "postgresql://h:5432/", "velmora.sqlite",
                            "postgresql://h/db?options=a;b"})
        EXPECT_THROW(DatabaseAddress::Parse(bad), ServerError) << bad;
}

} // namespace
