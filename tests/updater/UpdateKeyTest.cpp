// The key as the programs get it: this test program is linked like them, with the key the build
// was configured with (not the tests' key).
#include "updater/UpdateKey.h"
#include "updater/TUpdater.h"

#include <gtest/gtest.h>

namespace {

TEST(BuiltInUpdateKey, IsTheConfiguredKeyAndDecidesWhetherPackagesAreVerified) {
    constexpr std::string_view configured = CONFIGURED_UPDATE_KEY;
    EXPECT_EQ(BuiltInUpdateKey(), ParsePublicKey(configured));
    EXPECT_EQ(BuiltInUpdateKey().has_value(), !configured.empty());
    EXPECT_EQ(TUpdater::Verifies(), !configured.empty());
}

} // namespace
