#pragma once

#include "common/PackageSignature.h"

#include <array>
#include <optional>
#include <string>

// Signing key pairs for tests, standing in for the vendor's. The test programs, benchmarks and
// fuzz targets are built with the public key of TestSigningKey::Vendor() in place of the key a
// build was configured with (velmora_test_update_key defines BuiltInUpdateKey()), so the suite
// runs the same in every build folder: packages of the tests are signed with Vendor().
class TestSigningKey {
public:
    // A new, random key pair (another signer than the vendor).
    TestSigningKey();
    // The key pair BuiltInUpdateKey() answers with in test programs.
    static const TestSigningKey &Vendor();
    // The key pair in a key file of velmora-server (code page 1251 path); nothing when the file
    // holds none.
    static std::optional<TestSigningKey> FromServerKeyFile(const std::string &path);

    const TPublicKey &PublicKey() const { return public_; }
    // The signature over content.
    std::string Signature(const std::string &content) const;
    // Writes the signature over the file at path (code page 1251) to path + ".sig".
    void Sign(const std::string &path) const;
    // The secret key as velmora-server keeps it in its key file.
    std::string ServerKeyFileText() const;

private:
    explicit TestSigningKey(const std::array<unsigned char, 32> &seed);

    std::array<unsigned char, 64> secret_{};
    TPublicKey public_{};
};

// While it lives, BuiltInUpdateKey() answers with key (nothing: a build without a key) instead of
// the vendor's test key. Test programs only: the programs themselves have no such switch.
class ScopedUpdateKey {
public:
    explicit ScopedUpdateKey(std::optional<TPublicKey> key);
    ~ScopedUpdateKey();
    ScopedUpdateKey(const ScopedUpdateKey &) = delete;
    ScopedUpdateKey &operator=(const ScopedUpdateKey &) = delete;

private:
    std::optional<TPublicKey> previous_;
};
