#pragma once

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/TAppConfig.h"
#include "support/TemporaryAppDirectory.h"

#include <QFile>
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

// The whole file at a code page 1251 path, written or read byte for byte; "<missing>" for a file
// that cannot be read.
inline void WriteBytes(const std::string &path, const std::string &bytes) {
    QFile file(FromCp1251(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

inline std::string ReadBytes(const std::string &path) {
    QFile file(FromCp1251(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}
