#pragma once

#include <cstdint>
#include <map>
#include <string>

// The whole content of a settings file: key -> value, both code page 1251. std::string orders
// keys byte by byte (unsigned), case-sensitive, which is the order the files are written in.
using TParamMap = std::map<std::string, std::string>;

// Key "=" value and a line feed per entry, in map order; nothing else. An entry whose key holds a
// line feed is left out: only the loader's joining of a line without "=" makes such a key, no
// caller can ask for it, and writing it would put a second line with a real key before that
// key's own line (so "junk\nExeName" = "" would hide "ExeName" at the next load).
std::string ParamsToText(const TParamMap &params);

// Whether SetValue may store this key and value: neither may hold a line feed or a carriage
// return, which would end the line early and let the rest read as further settings, and the key
// must not hold "=", which would move the rest of it into the value.
bool IsWritableParam(const std::string &key, const std::string &value);

// Reads "key=value" lines as installed programs have always read them: keys shorter than two
// characters are skipped, a carriage return before the line feed stays in the value, a value may
// contain "=", and a line without "=" is joined with the next one into a key with an empty value.
// A later line with the same key wins.
TParamMap TextToParams(const std::string &text);

// Settings files hold tens of lines. A larger file than this is not what either program wrote; it
// is not read (nor rewritten) but raises EFOpenError through ThrowSettingsTooLarge.
constexpr int64_t kSettingsFileLimit = 1024 * 1024;
[[noreturn]] void ThrowSettingsTooLarge(const std::string &fileName);

// ParamsToText for saving as fileName. A text the loader would refuse as too large is never
// written: EFCreateError instead, and the file stays as it was.
std::string ParamsToFileText(const TParamMap &params, const std::string &fileName);
