// DecodeCyrillicRefs and the code page conversions: no byte or character is lost or added where
// none should be.
#include "FuzzSupport.h"

#include "common/Cp1251.h"
#include "common/CyrillicRefs.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);

    // A reference of seven characters becomes one byte or none; everything else passes.
    const std::string decoded = DecodeCyrillicRefs(bytes);
    FUZZ_CHECK(decoded.size() <= bytes.size());
    if (bytes.find('&') == std::string::npos)
        FUZZ_CHECK(decoded == bytes);

    // Every byte is one character, and back.
    const QString text = FromCp1251(bytes);
    FUZZ_CHECK(text.size() == static_cast<qsizetype>(bytes.size()));
    FUZZ_CHECK(ToCp1251(text) == bytes);

    // Any UTF-16 text: one byte per character (a surrogate pair is one character); a byte other
    // than "?" stands for the very character.
    const QString wide = QString::fromUtf16(reinterpret_cast<const char16_t *>(data),
                                            static_cast<qsizetype>(size / 2));
    const std::string narrow = ToCp1251(wide);
    qsizetype characters = 0;
    for (qsizetype i = 0; i < wide.size(); ++i, ++characters) {
        if (wide[i].isHighSurrogate() && i + 1 < wide.size() && wide[i + 1].isLowSurrogate())
            ++i;
    }
    FUZZ_CHECK(static_cast<qsizetype>(narrow.size()) == characters);
    const QString back = FromCp1251(narrow);
    for (qsizetype i = 0, c = 0; i < wide.size(); ++i, ++c) {
        const bool pair =
            wide[i].isHighSurrogate() && i + 1 < wide.size() && wide[i + 1].isLowSurrogate();
        if (narrow[static_cast<std::size_t>(c)] != '?')
            FUZZ_CHECK(!pair && back[c] == wide[i]);
        if (pair)
            ++i;
    }
    return 0;
}
