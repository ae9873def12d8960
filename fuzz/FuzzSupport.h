#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

// Helpers shared by the fuzz targets.

// A folder for the files one run of a target needs, created once per process. A memory file
// system is preferred where there is one: the targets write files at every input, and the saves
// sync to disk.
inline const QString &ScratchDir() {
    // A static object, so the folder goes when the fuzzer ends normally (-runs, -max_total_time).
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/velmora-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/velmora-fuzz-XXXXXX"));
    static const QString path = dir.isValid() ? dir.path() : QString();
    if (path.isEmpty())
        std::abort();
    return path;
}

// A property the target checks does not hold: report it and end with a crash, which is what
// libFuzzer records as a finding (with the input that caused it).
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

inline void WriteWhole(const QString &path, const char *data, std::size_t size) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size));
}
