// The settings loader and saver, plain ("conf.ini") and scrambled ("sini.dat"): any file loads;
// a save of what was loaded gives back, at the next load, every key a caller can read with its
// value; writes of arbitrary keys and values either are refused or read back as written.
#include "FuzzSupport.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/TExtIniFile.h"
#include "common/TXOREncryptor.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace {

// Keys a caller can ask for: the loader never gives a key under two characters, and a key with
// a line feed exists only through the joining of a line without "=".
TParamMap Readable(const TParamMap &params) {
    TParamMap readable;
    for (const auto &[key, value] : params) {
        if (key.size() >= 2 && key.find('\n') == std::string::npos)
            readable.emplace(key, value);
    }
    return readable;
}

template <class Policy>
void Exercise(const std::string &file, const std::string &fileBytes, const std::string &writes) {
    WriteWhole(FromCp1251(file), fileBytes.data(), fileBytes.size());
    TParamMap loaded;
    try {
        loaded = TExtIniFile<Policy>(file).Params;
    } catch (const EFOpenError &) {
        FUZZ_CHECK(fileBytes.size() > static_cast<std::size_t>(kSettingsFileLimit));
        return;
    }
    std::string text = fileBytes;
    if constexpr (std::is_same_v<Policy, TSecureFile>)
        TXOREncryptor(TSecureFile::Key())
            .Decrypt(text.data(), text.data(), static_cast<int64_t>(text.size()), 0);
    FUZZ_CHECK(loaded == TextToParams(text));

    Policy::Save(loaded, file);
    TParamMap expected = Readable(loaded);
    FUZZ_CHECK(TExtIniFile<Policy>(file).Params == expected);

    // The rest of the input as up to eight writes: key, 0, value, 0, ...
    std::size_t at = 0;
    for (int count = 0; at < writes.size() && count < 8; ++count) {
        std::size_t end = writes.find('\0', at);
        const std::string key = writes.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? writes.size() : end + 1;
        end = writes.find('\0', at);
        const std::string value = writes.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? writes.size() : end + 1;

        TExtIniFile<Policy> settings(file);
        const auto stored = settings.Params.find(key);
        const bool changes =
            (stored == settings.Params.end() ? std::string() : stored->second) != value;
        try {
            settings.SetValue(key, value);
        } catch (const EFCreateError &) {
            FUZZ_CHECK(!IsWritableParam(key, value));
            continue;
        }
        FUZZ_CHECK(IsWritableParam(key, value));
        if (changes && key.size() >= 2)
            expected[key] = value;
        FUZZ_CHECK(TExtIniFile<Policy>(file).Params == expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const bool scrambled = data[0] & 1;
    const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    // The file's bytes, then "\0\0\0" and the writes.
    const std::size_t split = rest.find(std::string("\0\0\0", 3));
    const std::string fileBytes = rest.substr(0, split);
    const std::string writes = split == std::string::npos ? std::string() : rest.substr(split + 3);
    if (scrambled)
        Exercise<TSecureFile>(ToCp1251(ScratchDir()) + "/sini.dat", fileBytes, writes);
    else
        Exercise<TUserIniFile>(ToCp1251(ScratchDir()) + "/conf.ini", fileBytes, writes);
    return 0;
}
