#pragma once

#include "server/PackageRecord.h"
#include "server/UpdateChain.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace velmora::server {

class Database;
class FileStore;

// The published packages: publishing (the command line's publish and the staff pages' upload),
// retiring, and the chain the exchange delivers from.
class PackageCatalog {
public:
    PackageCatalog(Database &database, FileStore &files, int64_t maxPackageBytes);

    // Checks the package (InspectPackage), refuses one that would fork or loop the chain, stores
    // it in the files folder and records it. ServerError with the reason; nothing is stored then.
    PackageRecord Publish(const QString &zipPath);

    // Retires the live packages that lead to `version`; they are no longer delivered (the
    // versions stay known). ServerError when none does.
    std::vector<PackageRecord> Retire(const QString &version);

    // Every package ever published, oldest first.
    std::vector<PackageRecord> All();
    UpdateChain Chain();

private:
    Database &database_;
    FileStore &files_;
    int64_t maxPackageBytes_;
};

} // namespace velmora::server
