#include "server/ServerLog.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// The exchange through the program's own sync layer needs an event loop; the shared PostgreSQL
// cluster stops when the application object goes.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The server's log would bury the test output; VELMORA_SERVER_TEST_LOG=1 shows it.
    if (!std::getenv("VELMORA_SERVER_TEST_LOG"))
        velmora::server::SetLogSink([](velmora::server::LogLevel, const QString &) {});
    return RUN_ALL_TESTS();
}
