#include "server/UpdateChain.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora::server;

namespace {

PackageRecord Package(int id, const char *from, const char *to, int64_t size = 10,
                      bool live = true) {
    PackageRecord package;
    package.id = id;
    package.fromVersion = QString::fromUtf8(from);
    package.toVersion = QString::fromUtf8(to);
    package.size = size;
    package.retiredAt = live ? 0 : 1700000000;
    return package;
}

std::vector<int> Ids(const UpdateChain::Delivery &delivery) {
    std::vector<int> ids;
    for (const PackageRecord &package : delivery.packages)
        ids.push_back(package.id);
    return ids;
}

TEST(UpdateChain, DeliversThePathFromTheVersionInOrderAsFarAsTheAnswerHolds) {
    // 0 -> 1.0 -> 1.1 -> 1.2, a shortcut 0.9 -> 1.1, and a retired 1.0 -> 1.05.
    const UpdateChain chain({Package(1, "1.0", "1.1", 40), Package(2, "1.1", "1.2", 40),
                             Package(3, "0", "1.0", 40), Package(4, "0.9", "1.1", 40),
                             Package(5, "1.0", "1.05", 40, false)});
    struct Case {
        const char *version;
        int64_t maxBytes;
        UpdateChain::Outcome outcome;
        std::vector<int> ids;
    };
    using O = UpdateChain::Outcome;
    for (const Case &c : {
             Case{"0", 1000, O::Updates, {3, 1, 2}}, Case{"0", 80, O::Updates, {3, 1}},
             Case{"0", 10, O::Updates, {3}}, // one package always goes, whatever its size
             Case{"0.9", 1000, O::Updates, {4, 2}}, Case{"1.1", 1000, O::Updates, {2}},
             Case{"1.2", 1000, O::Current, {}},
             Case{"1.05", 1000, O::Current, {}}, // known through a retired package
             Case{"2.0", 1000, O::UnknownVersion, {}},
             Case{"1.1 ", 1000, O::UnknownVersion, {}}, // versions compare exactly
         }) {
        const UpdateChain::Delivery delivery = chain.From(QString::fromUtf8(c.version), c.maxBytes);
        EXPECT_EQ(delivery.what, c.outcome) << c.version << " " << c.maxBytes;
        EXPECT_EQ(Ids(delivery), c.ids) << c.version << " " << c.maxBytes;
    }
    // Before anything is published, every installation is current.
    EXPECT_EQ(UpdateChain({}).From("1.0", 1000).what, O::Current);
}

TEST(UpdateChain, DeliveryNamesSortInInstallationOrderAndStayPut) {
    std::vector<PackageRecord> packages = {Package(7, "1.9", "1.10"), Package(3, "1.10", "2.0"),
                                           Package(9, "2.0", "2.0 beta/1")};
    const UpdateChain chain(packages);
    std::vector<QString> names;
    for (const PackageRecord &package : chain.From("1.9", 1000).packages)
        names.push_back(chain.DeliveryName(package));
    ASSERT_EQ(names.size(), 3u);
    // The installer takes them case-insensitively by name; the order of publication (ids) and
    // of version texts ("1.10" < "1.9") do not matter.
    EXPECT_EQ(names[0], "0001_1.9_1.10.zip");
    EXPECT_EQ(names[1], "0002_1.10_2.0.zip");
    EXPECT_EQ(names[2], "0003_2.0_2.0_beta_1.zip");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // A later package at the end renames none of those already delivered.
    packages.push_back(Package(12, "2.0 beta/1", "2.1"));
    const UpdateChain longer(packages);
    EXPECT_EQ(longer.DeliveryName(packages[1]), names[1]);
    EXPECT_EQ(longer.DeliveryName(packages[3]), "0004_2.0_beta_1_2.1.zip");
}

TEST(UpdateChain, ForksAndLoopsAreRefusedShortcutsAreNot) {
    const UpdateChain chain({Package(1, "1.0", "1.1"), Package(2, "1.1", "1.2"),
                             Package(3, "1.2", "1.3"), Package(4, "0.5", "0.6", 10, false)});
    struct Case {
        const char *from;
        const char *to;
        const char *refusal; // nullptr: accepted
    };
    for (const Case &c : {
             Case{"1.0", "1.5", "fork"}, Case{"1.3", "1.0", "loop"}, Case{"1.3", "1.1", "loop"},
             Case{"1.4", "1.4", "same version"},
             Case{"0.9", "1.2", nullptr}, // a shortcut into the chain
             Case{"1.3", "1.4", nullptr}, // the next release
             Case{"0.5", "0.7", nullptr}, // the retired package leaves 0.5 free
         }) {
        const std::optional<QString> refusal =
            chain.RefusalToAdd(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        if (!c.refusal) {
            EXPECT_FALSE(refusal) << c.from << " -> " << c.to << ": " << refusal->toStdString();
        } else {
            ASSERT_TRUE(refusal) << c.from << " -> " << c.to;
            EXPECT_TRUE(refusal->contains(QLatin1String(c.refusal))) << refusal->toStdString();
        }
    }
}

} // namespace
