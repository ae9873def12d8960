#include "server/SigningKey.h"

#include "server/ServerError.h"
#include "server/ServerLog.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/MappedFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::server {

namespace {

static_assert(crypto_sign_SECRETKEYBYTES == 64 && crypto_sign_SEEDBYTES == 32);

[[noreturn]] void Fail(const QString &message) {
    throw ServerError(message.toStdString());
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void InitSodium() {
    if (sodium_init() < 0)
        Fail(QStringLiteral("the cryptography library libsodium cannot be initialised"));
}

// Writes the whole buffer to fd; false on an error.
bool WriteAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Wipes a buffer that held the secret key.
void Wipe(QByteArray &bytes) {
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), std::size_t(bytes.size()));
}

} // namespace

SigningKey::SigningKey(const SigningKey &other) : secret_(other.secret_), public_(other.public_) {}

SigningKey &SigningKey::operator=(const SigningKey &other) {
    secret_ = other.secret_;
    public_ = other.public_;
    return *this;
}

SigningKey::~SigningKey() {
    sodium_memzero(secret_.data(), secret_.size());
}

SigningKey SigningKey::Generate(const QString &path, bool replace) {
    InitSodium();
    const QFileInfo target(path);
    if (!replace && (target.exists() || target.isSymLink()))
        Fail(QStringLiteral("%1 already holds a signing key; it is kept (keygen --force replaces "
                            "it, and then every program built with the old public key refuses "
                            "the packages signed from now on)")
                 .arg(path));
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("cannot create the folder %1").arg(folder));

    SigningKey key;
    crypto_sign_keypair(key.public_.data(), key.secret_.data());
    QByteArray line = QByteArray(reinterpret_cast<const char *>(key.secret_.data()),
                                 qsizetype(key.secret_.size()))
                          .toBase64() +
                      '\n';

    // Written under a temporary name, created by the owner only, and moved into place whole.
    QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.") + target.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        Wipe(line);
        Fail(QStringLiteral("cannot write in %1: %2").arg(folder, SystemError()));
    }
    const bool written =
        ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, line) && ::fsync(fd) == 0;
    const QString writeError = SystemError();
    ::close(fd);
    Wipe(line);
    if (!written) {
        ::unlink(temp.constData());
        Fail(QStringLiteral("cannot write %1: %2").arg(path, writeError));
    }
    const QByteArray final = QFile::encodeName(target.absoluteFilePath());
    // link() never replaces: a key that appeared meanwhile is kept as well.
    const bool placed = replace ? ::rename(temp.constData(), final.constData()) == 0
                                : ::link(temp.constData(), final.constData()) == 0;
    const int placeErrno = errno;
    if (!replace || !placed)
        ::unlink(temp.constData());
    if (!placed) {
        if (placeErrno == EEXIST)
            Fail(QStringLiteral("%1 already holds a signing key; it is kept").arg(path));
        errno = placeErrno;
        Fail(QStringLiteral("cannot write %1: %2").arg(path, SystemError()));
    }
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return key;
}

SigningKey SigningKey::Load(const QString &path) {
    InitSodium();
    QFile file(path);
    if (!file.exists())
        Fail(QStringLiteral("there is no signing key at %1; make one with velmora-server keygen "
                            "and build the programs with the public key it prints")
                 .arg(path));
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read the signing key %1: %2").arg(path, file.errorString()));
    // The key is one line of 89 characters; a larger file is not a key.
    QByteArray text = file.read(1024);
    QByteArray line = text.trimmed();
    auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    Wipe(text);
    Wipe(line);
    SigningKey key;
    bool valid = decoded && decoded.decoded.size() == qsizetype(key.secret_.size());
    if (valid) {
        std::memcpy(key.secret_.data(), decoded.decoded.constData(), key.secret_.size());
        // The public half is derived again from the seed: a damaged file shows here, before it
        // signs anything that no program would accept.
        std::array<unsigned char, 64> again{};
        crypto_sign_seed_keypair(key.public_.data(), again.data(), key.secret_.data());
        valid = sodium_memcmp(again.data(), key.secret_.data(), again.size()) == 0;
        sodium_memzero(again.data(), again.size());
    }
    Wipe(decoded.decoded);
    if (!valid)
        Fail(QStringLiteral("%1 holds no signing key (it is damaged or not a file that "
                            "velmora-server keygen wrote)")
                 .arg(path));
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && (status.st_mode & 077) != 0)
        LogWarning(QStringLiteral("the signing key %1 may be read by other users (mode %2); "
                                  "chmod 600 it")
                       .arg(path)
                       .arg(status.st_mode & 0777, 3, 8, QLatin1Char('0')));
    return key;
}

QString SigningKey::PublicKeyText() const {
    return QString::fromLatin1(::PublicKeyText(public_));
}

TSignature SigningKey::SignFile(const QString &path) const {
    TSignature signature{};
    try {
        const MappedFile file(path, kSignedPackageMaxBytes);
        crypto_sign_detached(signature.data(), nullptr, file.Data(),
                             static_cast<unsigned long long>(file.Size()), secret_.data());
    } catch (const Exception &error) {
        Fail(QStringLiteral("cannot sign %1: %2").arg(path, FromCp1251(error.what())));
    }
    return signature;
}

} // namespace velmora::server
