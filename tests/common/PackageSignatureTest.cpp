#include "common/PackageSignature.h"

#include "common/Cp1251.h"
#include "support/PackageKit.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using packagekit::ReadFile;
using packagekit::WriteFile;

// The key of the first test vector of RFC 8032, decoded while compiling as the built-in key is.
constexpr std::optional<TPublicKey> kVectorKey =
    ParsePublicKey("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
static_assert(kVectorKey && (*kVectorKey)[0] == 0xd7 && (*kVectorKey)[31] == 0x1a);

TEST(PackageSignature, APublicKeyIsExactlyThirtyTwoBytesInCanonicalStandardBase64) {
    for (int i = 0; i < 64; ++i) {
        const TestSigningKey signer;
        const std::string text = PublicKeyText(signer.PublicKey());
        ASSERT_EQ(text.size(), 44u);
        EXPECT_EQ(ParsePublicKey(text), signer.PublicKey()) << text;
    }
    const std::string text = PublicKeyText(*kVectorKey);

    // The same 32 bytes, the second-last letter with a spare bit set: decodes, but is not the
    // form a key is written in.
    std::string spareBit = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    spareBit[42] = 'B';
    for (const std::string &bad :
         {std::string(), text.substr(0, 43), text + "=", " " + text.substr(1), spareBit,
          std::string("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA-="),
          std::string("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA_"),
          std::string("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")})
        EXPECT_EQ(ParsePublicKey(bad), std::nullopt) << bad;
}

// Every way a package and its signature can disagree is a reason, never a pass.
TEST(PackageSignature, OnlyTheSignatureOfTheVendorOverTheVeryBytesHolds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = ToCp1251(dir.path()) + "/";
    const TestSigningKey vendor, stranger;
    const std::string content = "PK\3\4 a package's bytes";

    struct Case {
        const char *what;
        std::function<void(const std::string &package)> make;
        const char *reason; // nullptr: the signature holds
    };
    const std::vector<Case> cases = {
        {"signed by the vendor", [&](const std::string &p) { vendor.Sign(p); }, nullptr},
        {"empty and signed",
         [&](const std::string &p) {
             WriteFile(p, "");
             vendor.Sign(p);
         },
         nullptr},
        {"unsigned", [](const std::string &) {}, "нет файла подписи"},
        {"signed by another key", [&](const std::string &p) { stranger.Sign(p); },
         "подпись не подходит к пакету"},
        {"another package's signature",
         [&](const std::string &p) {
             WriteFile(p + ".sig", vendor.Signature(content + " of another package"));
         },
         "подпись не подходит к пакету"},
        {"changed after signing",
         [&](const std::string &p) {
             vendor.Sign(p);
             std::string changed = content;
             changed[5] ^= 1;
             WriteFile(p, changed);
         },
         "подпись не подходит к пакету"},
        {"grown after signing",
         [&](const std::string &p) {
             vendor.Sign(p);
             WriteFile(p, content + '\0');
         },
         "подпись не подходит к пакету"},
        {"truncated signature",
         [&](const std::string &p) {
             vendor.Sign(p);
             WriteFile(p + ".sig", ReadFile(p + ".sig").substr(0, 63));
         },
         "в файле подписи 63 байт вместо 64"},
        {"signature with a byte more",
         [&](const std::string &p) {
             vendor.Sign(p);
             WriteFile(p + ".sig", ReadFile(p + ".sig") + "x");
         },
         "файл подписи длиннее 64 байт"},
        {"a signature without its package",
         [&](const std::string &p) {
             vendor.Sign(p);
             std::remove(p.c_str());
         },
         "пакет не читается"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string package = folder + std::to_string(++n) + ".zip";
        WriteFile(package, content);
        c.make(package);
        const std::optional<std::string> reason =
            CheckPackageSignature(package, package + kSignatureSuffix, vendor.PublicKey());
        if (!c.reason) {
            EXPECT_EQ(reason, std::nullopt) << c.what << ": " << FromCp1251(*reason).toStdString();
            continue;
        }
        ASSERT_TRUE(reason) << c.what;
        EXPECT_NE(FromCp1251(*reason).indexOf(QString::fromUtf8(c.reason)), -1)
            << c.what << ": " << FromCp1251(*reason).toStdString();
    }
}

} // namespace
