#pragma once

#include "common/PackageSignature.h"

#include <QString>

#include <array>

namespace velmora::server {

// The vendor's key for signing update packages (Ed25519 through libsodium). The programs carry the
// public half, built in when they are configured; the secret half stays in one file on the server:
// one line, libsodium's 64-byte secret key (the seed, then the public key) in base64, readable and
// writable by its owner only (mode 0600). Whoever holds the file can make every installed program
// run commands of their choosing, so it is never printed and never leaves the file.
class SigningKey {
public:
    // The file's name in the data folder.
    static constexpr char kFileName[] = "update-signing.key";

    // Makes a new key pair and writes it to path (the folder is created when missing). An
    // existing file is replaced only when replace is given, and then in one step (a crash leaves
    // the old key or the new one). ServerError when the file exists and replace is not given, or
    // it cannot be written.
    static SigningKey Generate(const QString &path, bool replace);
    // Reads the key written by Generate. ServerError when the file is missing, unreadable or holds
    // no key (a damaged one included: its two halves must agree). A file that others may read is
    // used but warned about in the log.
    static SigningKey Load(const QString &path);

    SigningKey(const SigningKey &other);
    SigningKey &operator=(const SigningKey &other);
    ~SigningKey();

    const TPublicKey &PublicKey() const { return public_; }
    QString PublicKeyText() const;

    // The signature over the bytes of the file at path (mapped, not read onto the heap; at most
    // kSignedPackageMaxBytes). ServerError when it cannot be read. Sign only a file nobody else
    // changes meanwhile (a staged copy).
    TSignature SignFile(const QString &path) const;

private:
    SigningKey() = default;

    std::array<unsigned char, 64> secret_{};
    TPublicKey public_{};
};

} // namespace velmora::server
