#include "common/TAppConfig.h"

#include "common/AppDirectory.h"
#include "common/Convert.h"
#include "common/Cp1251.h"
#include "common/TExtIniFile.h"

TAppConfig &TAppConfig::Instance() {
    static TAppConfig *instance = new TAppConfig(); // never destroyed: usable until the very end
    return *instance;
}

void TAppConfig::Init() {
    AppPath = ToCp1251(ApplicationDirectory());
    TempPath = AppPath + "temp/";
    UserIniPath = AppPath + "conf.ini";
    SecureIniPath = AppPath + "sini.dat";
}

void TAppConfig::Init(const std::string &appPath) {
    SetApplicationDirectory(FromCp1251(appPath));
    Init();
}

std::string TAppConfig::ReadString(const std::string &key, const std::string &defaultValue,
                                   bool secure) {
    if (secure)
        return TExtIniFile<TSecureFile>(SecureIniPath).GetValue(key, defaultValue);
    return TExtIniFile<TUserIniFile>(UserIniPath).GetValue(key, defaultValue);
}

int TAppConfig::ReadInteger(const std::string &key, int defaultValue, bool secure) {
    return StrToInt(ReadString(key, std::to_string(defaultValue), secure));
}

bool TAppConfig::ReadBool(const std::string &key, bool defaultValue, bool secure) {
    return StrToBool(ReadString(key, BoolToStr(defaultValue), secure));
}

void TAppConfig::WriteString(const std::string &key, const std::string &value, bool secure) {
    WriteStrings({{key, value}}, secure);
}

void TAppConfig::WriteStrings(const std::vector<std::pair<std::string, std::string>> &values,
                              bool secure) {
    if (secure)
        TExtIniFile<TSecureFile>(SecureIniPath).SetValues(values);
    else
        TExtIniFile<TUserIniFile>(UserIniPath).SetValues(values);
}

void TAppConfig::WriteInteger(const std::string &key, int value, bool secure) {
    WriteString(key, std::to_string(value), secure);
}

void TAppConfig::WriteBool(const std::string &key, bool value, bool secure) {
    WriteString(key, BoolToStr(value), secure);
}
