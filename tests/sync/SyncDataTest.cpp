#include "support/SyncTestKit.h"

#include "common/Exceptions.h"
#include "sync/TSyncData.h"

#include <gtest/gtest.h>

using namespace synctest;

namespace {

// The document's elements in order, as "name" or "name[attr=value,...]" with their text.
std::string Outline(const pugi::xml_node &node) {
    std::string text;
    for (const pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata) {
            text += "'" + std::string(child.value()) + "'";
            continue;
        }
        text += child.name();
        for (const pugi::xml_attribute attribute : child.attributes())
            text += std::string("@") + attribute.name() + "=" + attribute.value();
        text += "(" + Outline(child) + ")";
    }
    return text;
}

TEST(SyncDataTest, RequestSkeletonTakesTheHeaderValuesInFixedOrder) {
    TSyncData request;
    EXPECT_EQ(Outline(request.Document),
              "data@version=1.0@from=client(appName()userId()sessionId()lastSuccessSessionId()"
              "sessionTimeStamp()modulesData())");

    request.SetUserId("-1");
    request.SetSessionTimeStamp("1765540000");
    request.SetLastSuccessSessionId(-1);
    request.SetAppName("velmora_1_1");
    request.AddModuleSection("ApplicationUpdateModule").append_child("version");
    EXPECT_EQ(Outline(request.Document),
              "data@version=1.0@from=client(appName('velmora_1_1')userId('-1')sessionId()"
              "lastSuccessSessionId('-1')sessionTimeStamp('1765540000')"
              "modulesData(ApplicationUpdateModule@type=ApplicationUpdateModule(version())))");
}

TEST(SyncDataTest, AddModuleSectionReplacesAnExistingModuleSectionOfThatType) {
    TSyncData data;
    pugi::xml_node modules = data.Document.child("data").child("modulesData");
    modules.append_child("module").append_attribute("type").set_value("UserInfoModule");
    modules.append_child("module").append_attribute("type").set_value("MessengerModule");
    data.AddModuleSection("UserInfoModule");
    EXPECT_EQ(Outline(modules),
              "module@type=MessengerModule()UserInfoModule@type=UserInfoModule()");
}

struct HeaderCase {
    const char *Xml;
    bool Succeeded;
    const char *ErrorMessage;
    const char *Stamp;
    const char *UserId;
    int Sections;
};

class AnswerHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(AnswerHeaderTest, ReadsTheTextOfTheFirstElementsChildren) {
    TSyncData answer;
    ASSERT_TRUE(answer.Document.load_string(GetParam().Xml));
    EXPECT_EQ(answer.ActionSucceeded(), GetParam().Succeeded);
    EXPECT_EQ(answer.GetErrorMessage(), GetParam().ErrorMessage);
    EXPECT_EQ(answer.GetSessionTimeStamp(), GetParam().Stamp);
    EXPECT_EQ(answer.GetUserId(), GetParam().UserId);
    int sections = 0;
    for ([[maybe_unused]] const pugi::xml_node section : answer.ModuleSections())
        ++sections;
    EXPECT_EQ(sections, GetParam().Sections);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerHeaderTest,
    ::testing::Values(
        HeaderCase{"<data><actionResult>true</actionResult><sessionTimeStamp>17</sessionTimeStamp>"
                   "<userId>42</userId><modulesData><module type='A'/><other/><module type='B'/>"
                   "</modulesData></data>",
                   true, "", "17", "42", 2},
        HeaderCase{"<data><actionResult>True</actionResult><errorMessage>no</errorMessage></data>",
                   false, "no", "", "", 0},
        HeaderCase{"<data><actionResult> true</actionResult></data>", false, "", "", "", 0},
        HeaderCase{"<data><actionResult><![CDATA[true]]></actionResult></data>", true, "", "", "",
                   0},
        HeaderCase{"<data/>", false, "", "", "", 0},
        // Another root: the header is still read from it, but it holds no module sections.
        HeaderCase{"<answer><actionResult>true</actionResult><userId>5</userId><modulesData>"
                   "<module type='A'/></modulesData></answer>",
                   true, "", "", "5", 0}));

struct SessionIdCase {
    const char *Text;
    bool Valid;
    int32_t Value;
};

class SessionIdTest : public ::testing::TestWithParam<SessionIdCase> {};

TEST_P(SessionIdTest, OnlyAPlainDecimalIntegerIsASessionId) {
    TSyncData answer;
    const std::string xml =
        std::string("<data><sessionId>") + GetParam().Text + "</sessionId></data>";
    ASSERT_TRUE(
        answer.Document.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    if (GetParam().Valid)
        EXPECT_EQ(answer.GetSessionId(), GetParam().Value);
    else
        EXPECT_THROW(answer.GetSessionId(), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SessionIdTest,
    ::testing::Values(SessionIdCase{"17", true, 17}, SessionIdCase{"-1", true, -1},
                      SessionIdCase{"2147483647", true, 2147483647}, SessionIdCase{"", false, 0},
                      SessionIdCase{"2147483648", false, 0}, SessionIdCase{" 7", false, 0},
                      SessionIdCase{"7 ", false, 0}, SessionIdCase{"0x10", false, 0},
                      SessionIdCase{"12abc", false, 0}, SessionIdCase{"-", false, 0},
                      SessionIdCase{"--1", false, 0}));

} // namespace
