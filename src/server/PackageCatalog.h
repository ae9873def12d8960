#pragma once

#include "server/FileStore.h"
#include "server/PackageRecord.h"
#include "server/UpdateChain.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace velmora::server {

class Database;
class SigningKey;

// The published packages: publishing (the command line's publish and the staff pages' upload),
// retiring, and the chain the exchange delivers from.
class PackageCatalog {
public:
    // signingKeyFile: the secret key that signs what is published (SigningKey).
    PackageCatalog(Database &database, FileStore &files, int64_t maxPackageBytes,
                   const QString &signingKeyFile);

    // Checks the package (InspectPackage), refuses one that would fork or loop the chain, signs
    // it with the signing key, stores it and its signature in the files folder and records both.
    // Every way of publishing comes here, so nothing is delivered unsigned. ServerError with the
    // reason (no signing key among them); nothing is stored then.
    PackageRecord Publish(const QString &zipPath);

    // Retires the live packages that lead to `version`; they are no longer delivered (the
    // versions stay known). ServerError when none does.
    std::vector<PackageRecord> Retire(const QString &version);

    // Every package ever published, oldest first.
    std::vector<PackageRecord> All();
    UpdateChain Chain();

private:
    // The signature of a staged package, written into a staged file of its own.
    FileStore::Staged StageSignature(const SigningKey &key, const QString &package);

    Database &database_;
    FileStore &files_;
    int64_t maxPackageBytes_;
    QString signingKeyFile_;
};

} // namespace velmora::server
