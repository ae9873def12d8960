#include "common/PackageSignature.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/MappedFile.h"

#include <QByteArray>
#include <QFile>

#include <sodium.h>

#include <cstring>

static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);

namespace {

std::string Cp(const char *utf8) {
    return Utf8ToCp1251(utf8);
}

} // namespace

std::string PublicKeyText(const TPublicKey &key) {
    return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()))
        .toBase64()
        .toStdString();
}

bool SignatureHolds(const unsigned char *data, int64_t size, const TSignature &signature,
                    const TPublicKey &key) {
    if (sodium_init() < 0 || size < 0)
        return false;
    return crypto_sign_verify_detached(signature.data(), data,
                                       static_cast<unsigned long long>(size), key.data()) == 0;
}

std::optional<std::string> CheckPackageSignature(const std::string &package,
                                                 const std::string &signatureFile,
                                                 const TPublicKey &key) {
    QFile file(FromCp1251(signatureFile));
    if (!file.exists())
        return Cp("нет файла подписи ") + signatureFile;
    if (!file.open(QIODevice::ReadOnly))
        return Cp("файл подписи не читается: ") + ToCp1251(file.errorString());
    // One byte more than a signature tells a longer file from a signature.
    const QByteArray bytes = file.read(qint64(kSignatureBytes) + 1);
    if (bytes.size() > qsizetype(kSignatureBytes))
        return Cp("файл подписи длиннее 64 байт");
    if (bytes.size() < qsizetype(kSignatureBytes))
        return Cp("в файле подписи ") + std::to_string(bytes.size()) + Cp(" байт вместо 64");
    TSignature signature;
    std::memcpy(signature.data(), bytes.constData(), signature.size());
    try {
        const MappedFile mapped(package, kSignedPackageMaxBytes);
        if (!SignatureHolds(mapped.Data(), mapped.Size(), signature, key))
            return Cp("подпись не подходит к пакету");
    } catch (const Exception &error) {
        return Cp("пакет не читается: ") + error.what();
    }
    return std::nullopt;
}
