#pragma once

#include <string>
#include <utility>
#include <vector>

// Process-wide configuration: where the program's files live, and typed access to the two
// settings files. Every read or write loads the chosen file afresh; nothing is cached.
// secure = true selects the scrambled "sini.dat", false the plain "conf.ini".
// All texts are code page 1251.
//
// Threads: Init runs once at start-up, before any other thread exists; the paths below are fixed
// from then on, so any thread may read them (WriteLog does, from the HTTP worker too). Reading and
// writing the settings files is for the user-interface thread only: nothing serialises two
// threads loading and saving the same file.
// A settings file larger than kSettingsFileLimit (TParamMap.h) is not read: any call on it
// raises EFOpenError.
class TAppConfig {
public:
    static TAppConfig &Instance();

    // Takes the paths from the application directory (common/AppDirectory.h). Call before
    // anything reads settings.
    void Init();
    // Points the application directory at appPath first (code page 1251; tests pass a temporary
    // folder); an empty path means the directory of the running executable.
    void Init(const std::string &appPath);

    std::string ReadString(const std::string &key, const std::string &defaultValue, bool secure);
    // Raises EConvertError when the stored text is not an integer.
    int ReadInteger(const std::string &key, int defaultValue, bool secure);
    // Raises EConvertError when the stored text is neither a number nor "true"/"false".
    bool ReadBool(const std::string &key, bool defaultValue, bool secure);

    // Raise EFCreateError when the file cannot be written, or when the key or the value holds a
    // line break (or the key "="): nothing is written then.
    void WriteString(const std::string &key, const std::string &value, bool secure);
    // Several values at once, in one save: when one of them cannot be written, none is.
    void WriteStrings(const std::vector<std::pair<std::string, std::string>> &values, bool secure);
    void WriteInteger(const std::string &key, int value, bool secure);
    void WriteBool(const std::string &key, bool value, bool secure);

    std::string AppPath;       // the application directory, ending with its separator
    std::string TempPath;      // AppPath + "temp/"
    std::string UserIniPath;   // AppPath + "conf.ini"
    std::string SecureIniPath; // AppPath + "sini.dat"

private:
    TAppConfig() = default;
};
