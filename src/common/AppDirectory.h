#pragma once

#include <QString>

// The application directory: where both programs keep their files ("conf.ini", "sini.dat",
// "log.txt", "update.log", "updates/", "temp/"). It is the directory of the running executable
// unless it has been pointed elsewhere; tests and benchmarks point it at a temporary folder
// (tests/support/TemporaryAppDirectory.h), so that none of them touches the build tree. Everything
// reads it from here: TAppConfig (and through it the updater and the log), the launcher and the
// main program. It is set before anything reads settings and stays fixed after start-up, so any
// thread may read it then.

// The application directory, always with a trailing separator.
QString ApplicationDirectory();

// Points the application directory at `directory`; an empty text returns it to the directory of
// the executable. Returns where it pointed before (empty: the executable's directory), for a
// caller that restores it.
QString SetApplicationDirectory(const QString &directory);

// `directory` with a trailing separator, the one place where it is added; an empty text stays
// empty (the current folder, not the root).
QString WithTrailingSeparator(QString directory);
