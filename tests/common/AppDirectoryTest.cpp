// The one application directory: its trailing separator, pointing it elsewhere and back, and the
// settings reading it.
#include "common/AppDirectory.h"
#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support/TemporaryAppDirectory.h"

#include <gtest/gtest.h>

namespace {

TEST(AppDirectory, TrailingSeparatorIsAddedOnceAndNotToAnEmptyPath) {
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/srv/velmora")), "/srv/velmora/");
    EXPECT_EQ(WithTrailingSeparator(QStringLiteral("/srv/velmora/")), "/srv/velmora/");
    EXPECT_EQ(WithTrailingSeparator(QString()), QString());
}

TEST(AppDirectory, PointedElsewhereItEndsWithTheSeparatorAndCanBeRestored) {
    const QString before = SetApplicationDirectory(QStringLiteral("/srv/velmora"));
    EXPECT_EQ(ApplicationDirectory(), "/srv/velmora/");
    EXPECT_EQ(SetApplicationDirectory(QStringLiteral("/srv/other/")), "/srv/velmora/");
    EXPECT_EQ(ApplicationDirectory(), "/srv/other/");
    SetApplicationDirectory(before);
}

TEST(AppDirectory, SettingsTakeTheirPathsFromIt) {
    const TemporaryAppDirectory directory;
    TAppConfig &config = TAppConfig::Instance();
    EXPECT_EQ(config.AppPath, ToCp1251(ApplicationDirectory()));
    EXPECT_EQ(config.AppPath, directory.AppPath());
    EXPECT_EQ(config.UserIniPath, directory.AppPath() + "conf.ini");

    // Handing the settings a folder points the application directory there too.
    config.Init(directory.AppPath() + "sub");
    EXPECT_EQ(ApplicationDirectory(), directory.Path() + "sub/");
    EXPECT_EQ(config.TempPath, directory.AppPath() + "sub/temp/");
}

TEST(AppDirectory, TemporaryDirectoryRestoresWhatWasThereBefore) {
    const TemporaryAppDirectory outer;
    {
        const TemporaryAppDirectory inner;
        EXPECT_NE(inner.Path(), outer.Path());
        EXPECT_EQ(ApplicationDirectory(), inner.Path());
        EXPECT_EQ(TAppConfig::Instance().AppPath, inner.AppPath());
    }
    EXPECT_EQ(ApplicationDirectory(), outer.Path());
    EXPECT_EQ(TAppConfig::Instance().AppPath, outer.AppPath());
}

} // namespace
