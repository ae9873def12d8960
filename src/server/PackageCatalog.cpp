#include "server/PackageCatalog.h"

#include "server/Database.h"
#include "server/FileStore.h"
#include "server/PackageInspector.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"
#include "server/SigningKey.h"

#include "common/Cp1251.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace velmora::server {

namespace {

[[noreturn]] void Fail(const QString &message) {
    throw ServerError(message.toStdString());
}

// Serialises publishing on PostgreSQL (SQLite's write lock does it there): the check against the
// chain and the new row are one step, even for two servers.
constexpr int kPublishLock = 0x7e1a1;

const QString kColumns = QStringLiteral("id, from_version, to_version, update_time, file_name, "
                                        "content_hash, size, published_at, retired_at, "
                                        "signature_hash");

PackageRecord FromRow(const QSqlRecord &row) {
    PackageRecord package;
    package.id = row.value(0).toInt();
    package.fromVersion = row.value(1).toString();
    package.toVersion = row.value(2).toString();
    package.updateTime = row.value(3).toInt();
    package.fileName = row.value(4).toString();
    package.contentHash = row.value(5).toString();
    package.size = row.value(6).toLongLong();
    package.publishedAt = row.value(7).toLongLong();
    package.retiredAt = row.value(8).isNull() ? 0 : row.value(8).toLongLong();
    package.signatureHash = row.value(9).isNull() ? QString() : row.value(9).toString();
    return package;
}

} // namespace

PackageCatalog::PackageCatalog(Database &database, FileStore &files, int64_t maxPackageBytes,
                               const QString &signingKeyFile)
    : database_(database), files_(files), maxPackageBytes_(maxPackageBytes),
      signingKeyFile_(signingKeyFile) {}

std::vector<PackageRecord> PackageCatalog::All() {
    std::vector<PackageRecord> packages;
    for (const QSqlRecord &row : database_.Select(QStringLiteral("SELECT ") + kColumns +
                                                  QStringLiteral(" FROM packages ORDER BY id")))
        packages.push_back(FromRow(row));
    return packages;
}

UpdateChain PackageCatalog::Chain() {
    return UpdateChain(All());
}

PackageRecord PackageCatalog::Publish(const QString &zipPath) {
    const QFileInfo info(zipPath);
    if (info.isFile() && info.size() > maxPackageBytes_)
        Fail(QStringLiteral("%1 holds %2 bytes, more than max_package_size (%3)")
                 .arg(zipPath)
                 .arg(info.size())
                 .arg(maxPackageBytes_));
    // Every published package is signed: without the key nothing is published at all.
    const SigningKey key = SigningKey::Load(signingKeyFile_);

    // What is checked, signed and stored is one copy of the package's bytes, so that a file
    // changed meanwhile at its source cannot slip in unchecked.
    FileStore::Staged staged = files_.CopyIn(zipPath, maxPackageBytes_);
    std::optional<FileStore::Staged> signature;
    PackageRecord package;
    try {
        PackageControl control;
        try {
            control = InspectPackage(staged.tempPath);
        } catch (const ServerError &error) {
            Fail(QString::fromStdString(error.what()).replace(staged.tempPath, zipPath));
        }
        package.fromVersion = FromCp1251(control.fromVersion);
        package.toVersion = FromCp1251(control.toVersion);
        package.updateTime = control.updateTime;
        package.fileName = info.fileName();
        package.publishedAt = QDateTime::currentSecsSinceEpoch();
        package.contentHash = staged.hash;
        package.size = staged.size;
        signature = StageSignature(key, staged.tempPath);
        package.signatureHash = signature->hash;

        SqlTransaction transaction(database_);
        if (database_.Dialect() == SqlDialect::Postgres)
            database_.Execute(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kPublishLock});
        if (const std::optional<QString> refusal =
                Chain().RefusalToAdd(package.fromVersion, package.toVersion))
            Fail(*refusal);
        const std::optional<QSqlRecord> row = database_.SelectOne(
            QStringLiteral("INSERT INTO packages (from_version, to_version, update_time, "
                           "file_name, content_hash, size, published_at, signature_hash) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
            {package.fromVersion, package.toVersion, package.updateTime, package.fileName,
             package.contentHash, qint64(package.size), qint64(package.publishedAt),
             package.signatureHash});
        if (!row)
            Fail(QStringLiteral("the database gave no number for the new package"));
        package.id = row->value(0).toInt();
        transaction.Commit();
    } catch (...) {
        files_.Discard(staged);
        if (signature)
            files_.Discard(*signature);
        throw;
    }
    files_.Commit(staged);
    files_.Commit(*signature);
    LogInfo(QStringLiteral("package %1 published: %2 -> %3, %4 bytes, signed, from %5")
                .arg(package.id)
                .arg(package.fromVersion, package.toVersion)
                .arg(package.size)
                .arg(zipPath));
    return package;
}

FileStore::Staged PackageCatalog::StageSignature(const SigningKey &key, const QString &package) {
    const TSignature signature = key.SignFile(package);
    const QString path = files_.NewTempFile(QStringLiteral(".sig"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(signature.data()), qint64(signature.size())) !=
            qint64(signature.size()) ||
        !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(path);
        Fail(QStringLiteral("cannot write %1: %2").arg(path, reason));
    }
    file.close();
    return files_.Hash(path);
}

std::vector<PackageRecord> PackageCatalog::Retire(const QString &version) {
    std::vector<PackageRecord> retired;
    SqlTransaction transaction(database_);
    for (const QSqlRecord &row : database_.Select(
             QStringLiteral("SELECT ") + kColumns +
                 QStringLiteral(
                     " FROM packages WHERE to_version = ? AND retired_at IS NULL ORDER BY id"),
             {version}))
        retired.push_back(FromRow(row));
    if (retired.empty())
        Fail(QStringLiteral("no live package leads to version %1").arg(version));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    database_.Execute(QStringLiteral("UPDATE packages SET retired_at = ? "
                                     "WHERE to_version = ? AND retired_at IS NULL"),
                      {now, version});
    transaction.Commit();
    for (PackageRecord &package : retired) {
        package.retiredAt = now;
        LogInfo(QStringLiteral("package %1 retired: %2 -> %3")
                    .arg(package.id)
                    .arg(package.fromVersion, package.toVersion));
    }
    return retired;
}

} // namespace velmora::server
