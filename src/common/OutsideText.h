#pragma once

#include <cstddef>
#include <string>

// Texts that come from outside the program (the support server, an update package, a file the
// user picked) are shown and logged as the characters they are, never as markup or as lines of
// their own. All texts are code page 1251.

// How much of such a text a box or a label shows.
inline constexpr std::size_t kShownTextChars = 500;
inline constexpr std::size_t kShownTextLines = 10;

// The text cut to at most kShownTextLines lines and kShownTextChars characters; a cut text ends
// with "…". *cut (when given) tells whether anything was left out.
std::string ShortForDisplay(const std::string &text, bool *cut = nullptr);

// ShortForDisplay for a box or label; when something was left out, the whole text (its first
// 64 KiB) goes to the log (level 2) behind source, which says where it came from.
std::string ShortForUser(const std::string &text, const std::string &source);

// The text on one line: every control character (line feed, carriage return, tab, the others
// below 32 and 127) is written as an escape ("\n", "\r", "\t", "\x01"), so a text can never
// start a line of its own in a log.
std::string EscapeControls(const std::string &text);
