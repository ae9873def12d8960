#include "common/TParamMap.h"

#include "common/Exceptions.h"

std::string ParamsToText(const TParamMap &params) {
    std::string text;
    for (const auto &[key, value] : params) {
        if (key.find('\n') != std::string::npos)
            continue;
        text += key;
        text += '=';
        text += value;
        text += '\n';
    }
    return text;
}

TParamMap TextToParams(const std::string &text) {
    // Installed programs parse exactly this way, and files written by them are read back by
    // this code, so the quirks stay: both positions are searched in the whole remaining text.
    TParamMap params;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t eq = text.find('=', start);
        std::size_t lf = text.find('\n', start);
        if (eq != std::string::npos && eq - start >= 2) {
            const std::size_t lineEnd = lf == std::string::npos ? text.size() : lf;
            std::string key = text.substr(start, eq - start);
            std::string value = lineEnd > eq + 1 ? text.substr(eq + 1, lineEnd - eq - 1) : "";
            params[std::move(key)] = std::move(value);
        }
        if (lf == std::string::npos)
            break;
        start = lf + 1;
    }
    return params;
}

bool IsWritableParam(const std::string &key, const std::string &value) {
    return key.find_first_of("\r\n=") == std::string::npos &&
           value.find_first_of("\r\n") == std::string::npos;
}

void ThrowSettingsTooLarge(const std::string &fileName) {
    throw EFOpenError("Settings file \"" + fileName + "\" is larger than " +
                      std::to_string(kSettingsFileLimit / 1024) +
                      " KiB and is not read: it was not written by this program");
}

std::string ParamsToFileText(const TParamMap &params, const std::string &fileName) {
    std::string text = ParamsToText(params);
    if (static_cast<int64_t>(text.size()) > kSettingsFileLimit)
        throw EFCreateError("Cannot write settings file \"" + fileName +
                            "\": " + std::to_string(text.size()) + " bytes, more than the " +
                            std::to_string(kSettingsFileLimit / 1024) + " KiB it may be read with");
    return text;
}
