#pragma once

#include <QDateTime>
#include <string>

// The program's log "log.txt" in the application directory. Every text is code page 1251.
//
// Threads: WriteLog may be called from any thread (the HTTP worker logs too). It reads the log's
// path from TAppConfig::AppPath, which is set once at start-up, before any other thread runs, and
// never changes afterwards; a line is written under a lock, in one piece.

// Local date and time as the program writes it into logs and settings: the user's short date
// format, a blank, the long time format (without a time zone).
std::string DateTimeToStr(const QDateTime &moment);

// Appends "date time message" and CR LF to AppPath + "log.txt" for level >= 0. The message stays
// on its one line: its control characters, line breaks included, are written as escapes
// (EscapeControls, common/OutsideText.h). Safe to call from several threads: lines never
// interleave. Failures are ignored.
void WriteLog(int level, const std::string &message);
