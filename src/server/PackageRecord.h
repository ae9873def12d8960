#pragma once

#include <QString>

#include <cstdint>

namespace velmora::server {

// A published update package as the database holds it. Versions are texts compared for exact
// equality, as the installer compares them.
struct PackageRecord {
    int id = 0;
    QString fromVersion;
    QString toVersion;
    // Who installs it: 0 the launcher, 1 either program, 2 the main program.
    int updateTime = 1;
    // The name the package was published under (shown to staff; clients get another, see
    // UpdateChain::DeliveryName).
    QString fileName;
    QString contentHash;
    // The file of the package's signature (64 bytes) in the files folder; empty for a package
    // published before packages were signed.
    QString signatureHash;
    int64_t size = 0;
    int64_t publishedAt = 0;
    // 0 while it is delivered; the retirement time afterwards.
    int64_t retiredAt = 0;

    bool Live() const { return retiredAt == 0; }
};

} // namespace velmora::server
