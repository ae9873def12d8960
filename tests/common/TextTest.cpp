#include "common/Convert.h"
#include "common/CyrillicRefs.h"
#include "common/OutsideText.h"
#include "support/AppDirFixture.h"

#include <gtest/gtest.h>

TEST(Cp1251, RoundTripsEveryByteAndMarksMissingCharacters) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(ToCp1251(FromCp1251(all)), all);

    EXPECT_EQ(ToCp1251(QString::fromUtf8("АЯая Ёё №")), "\xC0\xDF\xE0\xFF \xA8\xB8 \xB9");
    EXPECT_EQ(FromCp1251("\xCF\xF0\xE8"), QString::fromUtf8("При"));
    // Characters the code page lacks become "?", a surrogate pair included; a real SUB stays.
    EXPECT_EQ(ToCp1251(QString::fromUtf8("a\u4E2Db\U0001F600c\x1A")), "a?b?c\x1A");
}

// The converter used to skip characters such as U+200B and U+FEFF, so fewer bytes came out than
// characters went in.
TEST(Cp1251, EveryCharacterBecomesExactlyOneByte) {
    const struct {
        const char16_t *Text;
        std::string Expected;
    } cases[] = {
        {u"a\u200Bb\uFEFFc", "a?b?c"},
        {u"\u00AD\u2060\u200D\u034F", "\xAD???"}, // the soft hyphen is in the code page
        {u"\u00E4\u0100\u20AC\u2116", "??\x88\xB9"},
        {u"x\xD800y\xDC00", "x?y?"}, // lone surrogates
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(ToCp1251(text), c.Expected) << text.toStdString();
    }
    // Across the whole basic plane: one byte per character, and a byte other than "?" only for a
    // character that reads back as itself.
    QString all;
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (!QChar::isSurrogate(u))
            all += QChar(static_cast<char16_t>(u));
    }
    const std::string bytes = ToCp1251(all);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(all.size()));
    const QString back = FromCp1251(bytes);
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (bytes[static_cast<std::size_t>(i)] != '?') {
            EXPECT_EQ(back[i], all[i]) << i;
        }
    }
}

TEST(CyrillicRefs, SevenCharacterReferencesOfLettersAreDecoded) {
    struct Case {
        const char *Input;
        std::string Expected;
    };
    const Case cases[] = {
        {"&#x41F;&#x440;&#x438;", "\xCF\xF0\xE8"},
        {"&#x410;&#x42F;&#x430;&#x44F;&#x401;&#x451;", "\xC0\xDF\xE0\xFF\xA8\xB8"},
        {"&#x41F;middle&#x44F;", "\xCFmiddle\xFF"}, // at the very start and end
        {"&#x2116; &#x20;", "&#x2116; &#x20;"},     // other lengths pass
        {"a&#x41f;b&#x500;c&#x40F;d", "abcd"},      // right shape, not a letter: dropped
        {"plain text; no refs", "plain text; no refs"},
        {"&amp;&#x41", "&amp;&#x41"}, // too short at the end
        {"&&#x410;", "&\xC0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeCyrillicRefs(c.Input), c.Expected) << c.Input;
}

TEST(CyrillicRefs, EncodingWritesLettersAsReferencesAndReadsBackEveryByte) {
    EXPECT_EQ(EncodeCyrillicRefs("\xCF\xF0\xE8 \xA8\xB8\xC0\xFF \xB9 5"),
              "&#x41F;&#x440;&#x438; &#x401;&#x451;&#x410;&#x44F; \xB9 5");
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    EXPECT_EQ(DecodeCyrillicRefs(EncodeCyrillicRefs(every)), every);
}

TEST(Convert, IntegerTexts) {
    struct Case {
        const char *Text;
        int Expected;
    };
    for (const Case &c : {Case{"0", 0},
                          {"42", 42},
                          {"  7", 7},
                          {"-17", -17},
                          {"+3", 3},
                          {"2147483647", 2147483647},
                          {"-2147483648", -2147483647 - 1},
                          {"$1F", 31},
                          {"0x1f", 31}})
        EXPECT_EQ(StrToInt(c.Text), c.Expected) << c.Text;
    for (const char *bad : {"", " ", "7 ", "2147483648", "-2147483649", "1e3", "0x", "-+1"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

TEST(OutsideText, ShownCutToTenLinesAndFiveHundredCharacters) {
    const std::string ellipsis = ToCp1251(QString::fromUtf8("…"));
    std::string lines;
    for (int i = 1; i <= 5000; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    struct Case {
        const char *Name;
        std::string Text;
        std::string Shown;
    };
    const Case cases[] = {
        {"short", "<b>as it is</b>", "<b>as it is</b>"},
        {"ten lines", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10"},
        {"eleven lines", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11",
         "1\n2\n3\n4\n5\n6\n7\n8\n9\n10" + ellipsis},
        {"5000 CR LF lines", lines, lines.substr(0, lines.find("line 10\r\n") + 7) + ellipsis},
        {"500 characters", std::string(500, 'x'), std::string(500, 'x')},
        {"501 characters", std::string(501, 'x'), std::string(500, 'x') + ellipsis},
    };
    for (const Case &c : cases) {
        bool cut = false;
        EXPECT_EQ(ShortForDisplay(c.Text, &cut), c.Shown) << c.Name;
        EXPECT_EQ(cut, c.Shown != c.Text) << c.Name;
    }
}
