#include "support/TestUpdateKey.h"

#include "common/Cp1251.h"
#include "updater/UpdateKey.h"

#include <QByteArray>
#include <QFile>

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace {

void InitSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

std::optional<TPublicKey> &CurrentKey() {
    static std::optional<TPublicKey> key = TestSigningKey::Vendor().PublicKey();
    return key;
}

} // namespace

const std::optional<TPublicKey> &BuiltInUpdateKey() {
    return CurrentKey();
}

TestSigningKey::TestSigningKey() {
    InitSodium();
    crypto_sign_keypair(public_.data(), secret_.data());
}

TestSigningKey::TestSigningKey(const std::array<unsigned char, 32> &seed) {
    InitSodium();
    crypto_sign_seed_keypair(public_.data(), secret_.data(), seed.data());
}

const TestSigningKey &TestSigningKey::Vendor() {
    // Fixed, so that a failing test can be repeated with the same signatures.
    static const TestSigningKey vendor(std::array<unsigned char, 32>{
        'v', 'e', 'l', 'm', 'o', 'r', 'a', ' ', 't', 'e', 's', 't', ' ', 'v', 'e', 'n',
        'd', 'o', 'r', ' ', 's', 'i', 'g', 'n', 'i', 'n', 'g', ' ', 'k', 'e', 'y', '!'});
    return vendor;
}

std::optional<TestSigningKey> TestSigningKey::FromServerKeyFile(const std::string &path) {
    QFile file(FromCp1251(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray secret = QByteArray::fromBase64(file.read(1024).trimmed());
    if (secret.size() != 64)
        return std::nullopt;
    std::array<unsigned char, 32> seed{};
    std::memcpy(seed.data(), secret.constData(), seed.size());
    TestSigningKey key(seed);
    if (std::memcmp(key.secret_.data(), secret.constData(), key.secret_.size()) != 0)
        return std::nullopt;
    return key;
}

std::string TestSigningKey::Signature(const std::string &content) const {
    TSignature signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char *>(content.data()), content.size(),
                         secret_.data());
    return std::string(reinterpret_cast<const char *>(signature.data()), signature.size());
}

void TestSigningKey::Sign(const std::string &path) const {
    QFile package(FromCp1251(path));
    if (!package.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    const QByteArray bytes = package.readAll();
    QFile signature(FromCp1251(path + kSignatureSuffix));
    const std::string text = Signature(bytes.toStdString());
    if (!signature.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        signature.write(text.data(), qint64(text.size())) != qint64(text.size()))
        throw std::runtime_error("cannot write the signature of " + path);
}

std::string TestSigningKey::ServerKeyFileText() const {
    return QByteArray(reinterpret_cast<const char *>(secret_.data()), qsizetype(secret_.size()))
               .toBase64()
               .toStdString() +
           "\n";
}

ScopedUpdateKey::ScopedUpdateKey(std::optional<TPublicKey> key) : previous_(CurrentKey()) {
    CurrentKey() = key;
}

ScopedUpdateKey::~ScopedUpdateKey() {
    CurrentKey() = previous_;
}
