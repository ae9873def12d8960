#include "common/TAppConfig.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The packet library needs no settings and no application folder. These tests never initialise
// the settings, and run in a working folder of their own, where anything the library wrote for
// want of an application folder (a "log.txt") would show.
class NoApplicationFolder : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    }
    void TearDown() override {
        EXPECT_TRUE(TAppConfig::Instance().AppPath.empty());
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{});
        QDir::setCurrent(previous_);
    }

private:
    QTemporaryDir folder_;
    QString previous_;
};

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new NoApplicationFolder);
    return RUN_ALL_TESTS();
}
