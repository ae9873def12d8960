#include "sync/ProxySettings.h"

#include "support/AppDirFixture.h"

#include <gtest/gtest.h>

namespace {

class ProxyParametersTest : public AppDirTest {};

TEST_F(ProxyParametersTest, NoneUnlessEnabled) {
    TAppConfig &config = TAppConfig::Instance();
    EXPECT_EQ(GetProxyParameters(), nullptr);
    config.WriteString("ProxyHost", "proxy.local", true);
    config.WriteBool("ProxyEnabled", false, true);
    EXPECT_EQ(GetProxyParameters(), nullptr);
}

TEST_F(ProxyParametersTest, EnabledReadsTheFiveValuesFromTheScrambledFile) {
    TAppConfig &config = TAppConfig::Instance();
    config.WriteBool("ProxyEnabled", true, true);
    config.WriteString("ProxyHost", "10.1.2.3", true);
    config.WriteInteger("ProxyPort", 3128, true);
    config.WriteBool("ProxyUseAuth", true, true);
    config.WriteString("ProxyUser", Cp("врач"), true);
    config.WriteString("ProxyPassword", "p=ss", true);
    // Only the scrambled file counts.
    config.WriteString("ProxyHost", "plain.host", false);

    const std::unique_ptr<TProxyParameters> proxy = GetProxyParameters();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->Host, "10.1.2.3");
    EXPECT_EQ(proxy->Port, 3128);
    EXPECT_TRUE(proxy->UseAuth);
    EXPECT_EQ(proxy->User, Cp("врач"));
    EXPECT_EQ(proxy->Password, "p=ss");
}

TEST_F(ProxyParametersTest, EnabledWithNothingElseStoredGivesTheDefaults) {
    TAppConfig::Instance().WriteBool("ProxyEnabled", true, true);
    const std::unique_ptr<TProxyParameters> proxy = GetProxyParameters();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->Host, "");
    EXPECT_EQ(proxy->Port, 0);
    EXPECT_FALSE(proxy->UseAuth);
    EXPECT_EQ(proxy->User, "");
    EXPECT_EQ(proxy->Password, "");
}

TEST_F(ProxyParametersTest, APortThatIsNotANumberRaisesTheConversionError) {
    TAppConfig::Instance().WriteBool("ProxyEnabled", true, true);
    TAppConfig::Instance().WriteString("ProxyPort", "80a", true);
    EXPECT_THROW(GetProxyParameters(), EConvertError);
}

} // namespace
