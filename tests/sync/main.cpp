#include <QCoreApplication>

#include <gtest/gtest.h>

// The worker's completion reaches the manager through the event loop, so the tests need one.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
