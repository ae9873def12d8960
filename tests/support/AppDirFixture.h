#pragma once

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/TAppConfig.h"
#include "support/TemporaryAppDirectory.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

// Points the application directory at a fresh temporary folder (TemporaryAppDirectory), so no
// test touches the build tree; paths are code page 1251 texts as the program uses them.
class AppDirTest : public ::testing::Test {
protected:
    std::string Path(const std::string &name) const {
        return TAppConfig::Instance().AppPath + name;
    }

    TemporaryAppDirectory AppDir;
    const QTemporaryDir &Dir = AppDir.Directory();
};

// A UTF-8 literal as the program stores it.
inline std::string Cp(const char *utf8) {
    return ToCp1251(QString::fromUtf8(utf8));
}
