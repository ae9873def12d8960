#pragma once

#include "server/PackageRecord.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace velmora::server {

// The published packages as a chain of versions: each live package leads from its UpdateFromVer
// to its UpdateToVer, at most one leaves any version (no fork) and no version leads back to
// itself (no loop); several may lead into one version (a shortcut for old installations).
class UpdateChain {
public:
    // Every package ever published, retired ones included (they keep their versions known).
    explicit UpdateChain(std::vector<PackageRecord> packages);

    enum class Outcome {
        Current,        // nothing to deliver
        Updates,        // the packages, in the order they must be installed
        UnknownVersion, // no package, live or retired, knows the version
    };
    struct Delivery {
        Outcome what = Outcome::Current;
        std::vector<PackageRecord> packages;
    };
    // What a client at `version` gets: the live packages from its version on, in order, as many as
    // fit into maxBytes (always the first one); the rest follows at the next exchange, once these
    // are installed. With nothing published at all every client is current.
    Delivery From(const QString &version, int64_t maxBytes) const;

    // Why a live package from `from` to `to` cannot join the chain (an English sentence), or
    // nothing when it can.
    std::optional<QString> RefusalToAdd(const QString &from, const QString &to) const;

    // The name a client stores the package under in its "updates" folder. The installer takes the
    // packages there in the order of their names, so names follow the chain: the package's place
    // along the chain comes first (it is the same in every answer, so a package delivered twice
    // overwrites itself rather than lying there twice), then its two versions.
    QString DeliveryName(const PackageRecord &package) const;

private:
    int Level(const PackageRecord &package) const;

    std::vector<PackageRecord> packages_;
    std::map<QString, const PackageRecord *> liveFrom_;
    mutable std::map<int, int> levels_;
};

} // namespace velmora::server
