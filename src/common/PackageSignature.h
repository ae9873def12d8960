#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Update packages carry the vendor's signature: beside "X.zip" lies "X.zip.sig", exactly the 64
// bytes of an Ed25519 signature (libsodium's crypto_sign_detached) over the package's bytes. A
// public key is its 32 bytes, written in standard base64 (44 characters).
//
// Ed25519 in its pure form hashes the whole message inside one call (there is no streaming form
// of it; libsodium's init/update/final is the pre-hashed Ed25519ph, a different signature), so the
// package is mapped read-only (MappedFile) instead of being read onto the heap. A signed package
// holds at most kSignedPackageMaxBytes: below 2 GiB, the most a transfer packet carries, which
// also keeps the mapping within reach of a 32-bit process.

constexpr std::size_t kPublicKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;
constexpr int64_t kSignedPackageMaxBytes = (int64_t(1) << 31) - 1;
// The signature file of a package is named after it with this ending.
constexpr char kSignatureSuffix[] = ".sig";

using TPublicKey = std::array<unsigned char, kPublicKeyBytes>;
using TSignature = std::array<unsigned char, kSignatureBytes>;

namespace signature_detail {

constexpr int Sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace signature_detail

// A public key from its text: exactly 43 letters of standard base64 and one "=", the last
// letter's two spare bits zero (the one way to write 32 bytes); nothing for anything else. A
// constant expression, so that the key built into the programs is decoded while compiling.
constexpr std::optional<TPublicKey> ParsePublicKey(std::string_view text) {
    if (text.size() != 44 || text[43] != '=')
        return std::nullopt;
    TPublicKey key{};
    unsigned bits = 0; // never more than 14 pending
    int pending = 0;
    std::size_t out = 0;
    for (std::size_t i = 0; i < 43; ++i) {
        const int sextet = signature_detail::Sextet(text[i]);
        if (sextet < 0)
            return std::nullopt;
        bits = ((bits << 6) | unsigned(sextet)) & 0x3FFFu;
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            key[out++] = static_cast<unsigned char>((bits >> pending) & 0xFFu);
        }
    }
    if (out != key.size() || (bits & ((1u << pending) - 1)) != 0)
        return std::nullopt;
    return key;
}

std::string PublicKeyText(const TPublicKey &key);

// Whether signatureFile holds a valid signature by key over the bytes of package (both paths in
// code page 1251): nothing when it does, otherwise why not, as a text for the log (code page
// 1251). A missing or unreadable file, a signature file of another length, and a package larger
// than kSignedPackageMaxBytes are all reasons.
std::optional<std::string> CheckPackageSignature(const std::string &package,
                                                 const std::string &signatureFile,
                                                 const TPublicKey &key);

// Whether signature is a valid signature by key over size bytes at data.
bool SignatureHolds(const unsigned char *data, int64_t size, const TSignature &signature,
                    const TPublicKey &key);
