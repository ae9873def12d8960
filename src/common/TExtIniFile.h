#pragma once

#include "common/Exceptions.h"
#include "common/TParamMap.h"
#include "common/TSecureFile.h"
#include "common/TUserIniFile.h"

#include <string>
#include <utility>
#include <vector>

// One open settings file: the whole file as a map, loaded by the constructor. Reads with a
// default and changed writes save the whole map at once; nothing is saved on destruction.
template <class Policy> class TExtIniFile {
public:
    explicit TExtIniFile(std::string fileName) : FileName(std::move(fileName)) {
        if (auto loaded = Policy::Load(FileName))
            Params = std::move(*loaded);
    }

    // The stored value. A missing or empty value with a non-empty default stores the default
    // in the file and returns it; an empty default stores nothing.
    std::string GetValue(const std::string &key, const std::string &defaultValue) {
        std::string &value = Params[key];
        if (value.empty() && !defaultValue.empty()) {
            SetValue(key, defaultValue);
            return defaultValue;
        }
        return value;
    }

    // Saves the whole map if the value differs from the stored one (empty when missing);
    // otherwise the file is not touched. Some values arrive from the network (an application id,
    // a package's version), so a key or value that would not read back as this one setting (a
    // line break in either, "=" in the key) raises EFCreateError and nothing is written.
    void SetValue(const std::string &key, const std::string &value) { SetValues({{key, value}}); }

    // Several values in one save: every one is checked before any is stored, so a refused value
    // leaves the file exactly as it was. Nothing is written when no value changes.
    void SetValues(const std::vector<std::pair<std::string, std::string>> &values) {
        for (const auto &[key, value] : values)
            if (!IsWritableParam(key, value))
                throw EFCreateError("Cannot write setting \"" + Printable(key) + "\" to \"" +
                                    FileName +
                                    "\": a key or value must not contain a line break, a key no "
                                    "\"=\"");
        bool changed = false;
        for (const auto &[key, value] : values) {
            auto it = Params.find(key);
            const std::string current = it == Params.end() ? std::string() : it->second;
            if (current != value) {
                Params[key] = value;
                changed = true;
            }
        }
        if (changed)
            Policy::Save(Params, FileName);
    }

    const std::string FileName;
    TParamMap Params;

private:
    // The key for a message: line breaks shown as "\n" and "\r", so the log keeps one line.
    static std::string Printable(const std::string &key) {
        std::string text;
        for (const char c : key.substr(0, 80))
            text += c == '\n'   ? std::string("\\n")
                    : c == '\r' ? std::string("\\r")
                                : std::string(1, c);
        return text;
    }
};
