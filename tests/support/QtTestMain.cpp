#include "support/QtTestMain.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TestApplication::Factory &RegisteredFactory() {
    static TestApplication::Factory factory = nullptr;
    return factory;
}

} // namespace

TestApplication::TestApplication(Factory factory) {
    RegisteredFactory() = factory;
}

TestApplication::Factory TestApplication::Registered() {
    return RegisteredFactory();
}

int main(int argc, char **argv) {
    // The windows need no screen; listing the tests must not need one either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const TestApplication::Factory factory = TestApplication::Registered();
    const std::unique_ptr<QCoreApplication> app =
        factory != nullptr ? factory(argc, argv) : std::make_unique<QApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
