#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The control file "mess.dat" of an update package: read by the update installer after
// unpacking, and by the support server before it publishes a package.
struct TUpdateControl {
    int UpdateTime = 0;        // 0 launcher only, 1 either program, 2 main program only
    std::string UpdateFromVer; // installed version the package requires
    std::string UpdateToVer;   // version after installation
};

// Parses the text of "mess.dat" (code page 1251 bytes, left unconverted; a file saved as UTF-16
// or UTF-32 is read in its own encoding). Gives nothing when the
// text is not well-formed XML, has no "update" document element, or its UpdateTime is missing or
// not an integer: such a package cannot be judged and must not be installed.
std::optional<TUpdateControl> ParseUpdateControl(const std::string &text);

// "mess.dat" holds three short elements. A larger file is not a control file, and reading it
// (pugixml keeps its own copy) would let a package decide how much memory its reader takes.
constexpr int64_t kUpdateControlFileLimit = 64 * 1024;

// Whether a package with this UpdateTime may be installed by the launcher (true) or by the main
// program (false).
bool UpdateTimeAllows(int updateTime, bool launcherMode);

// Whether a version text may be recorded as the installed version: at most 64 bytes, none of them
// a control character. It is stored in "conf.ini" and sent in every request, so a line break or
// a character that XML cannot carry would break both.
bool IsRecordableVersion(const std::string &version);

// Whether a package bringing version target has nothing to bring where installed is the installed
// version: the same text, or a lower or equal version where both are dotted runs of digits
// ("1.10" is above "1.9"; "1.0" equals "1"). Other texts are only compared for equality.
bool IsNotNewer(const std::string &target, const std::string &installed);
