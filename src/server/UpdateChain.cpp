#include "server/UpdateChain.h"

#include <set>

namespace velmora::server {

namespace {

// A version as part of a file name: letters, digits, "." and "-" stay, anything else becomes
// "_", and a long one is cut.
QString FileNamePart(const QString &version) {
    QString part;
    for (const QChar c : version) {
        const bool plain = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
                           (c >= u'A' && c <= u'Z') || c == u'.' || c == u'-';
        part += plain ? c : u'_';
    }
    return part.left(40);
}

} // namespace

UpdateChain::UpdateChain(std::vector<PackageRecord> packages) : packages_(std::move(packages)) {
    for (const PackageRecord &package : packages_)
        if (package.Live())
            liveFrom_[package.fromVersion] = &package;
}

UpdateChain::Delivery UpdateChain::From(const QString &version, int64_t maxBytes) const {
    Delivery delivery;
    if (packages_.empty())
        return delivery;
    bool known = false;
    for (const PackageRecord &package : packages_)
        known = known || package.fromVersion == version || package.toVersion == version;
    if (!known) {
        delivery.what = Outcome::UnknownVersion;
        return delivery;
    }
    std::set<QString> seen{version};
    int64_t bytes = 0;
    for (auto next = liveFrom_.find(version); next != liveFrom_.end();
         next = liveFrom_.find(next->second->toVersion)) {
        const PackageRecord &package = *next->second;
        if (!delivery.packages.empty() && bytes + package.size > maxBytes)
            break;
        delivery.packages.push_back(package);
        bytes += package.size;
        // The database cannot hold a loop (RefusalToAdd), but a chain is never followed forever.
        if (!seen.insert(package.toVersion).second)
            break;
    }
    if (!delivery.packages.empty())
        delivery.what = Outcome::Updates;
    return delivery;
}

std::optional<QString> UpdateChain::RefusalToAdd(const QString &from, const QString &to) const {
    if (from == to)
        return QStringLiteral("the package leads from version %1 to the same version").arg(from);
    if (const auto other = liveFrom_.find(from); other != liveFrom_.end())
        return QStringLiteral("package %1 already leads from version %2 (to %3); two packages "
                              "from one version would fork the chain (retire %3 first)")
            .arg(other->second->id)
            .arg(from, other->second->toVersion);
    std::set<QString> seen;
    for (auto next = liveFrom_.find(to); next != liveFrom_.end() && seen.insert(next->first).second;
         next = liveFrom_.find(next->second->toVersion)) {
        if (next->second->toVersion == from)
            return QStringLiteral("version %1 already leads on to %2, so a package from %2 to %1 "
                                  "would loop the chain")
                .arg(to, from);
    }
    return std::nullopt;
}

int UpdateChain::Level(const PackageRecord &package) const {
    if (const auto known = levels_.find(package.id); known != levels_.end())
        return known->second;
    // Marked first, so that a loop (which the chain never holds) ends the recursion.
    levels_[package.id] = 0;
    int level = 0;
    for (const PackageRecord &before : packages_)
        if (before.Live() && before.toVersion == package.fromVersion && before.id != package.id)
            level = std::max(level, Level(before) + 1);
    levels_[package.id] = level;
    return level;
}

QString UpdateChain::DeliveryName(const PackageRecord &package) const {
    return QStringLiteral("%1_%2_%3.zip")
        .arg(Level(package) + 1, 4, 10, QLatin1Char('0'))
        .arg(FileNamePart(package.fromVersion), FileNamePart(package.toVersion));
}

} // namespace velmora::server
