#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "packet/SyncProtocol.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(SyncDocumentTest, RequestSkeletonTakesTheHeaderValuesInFixedOrder) {
    TSyncRequest request;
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

TEST(SyncDocumentTest, AddModuleSectionReplacesAnExistingModuleSectionOfThatType) {
    TSyncRequest data;
    pugi::xml_node modules = data.Document.child("data").child("modulesData");
    modules.append_child("module").append_attribute("type").set_value("UserInfoModule");
    modules.append_child("module").append_attribute("type").set_value("MessengerModule");
    data.AddModuleSection("UserInfoModule");
    EXPECT_EQ(Outline(modules),
              "module@type=MessengerModule()UserInfoModule@type=UserInfoModule()");
}

struct HeaderCase {
    const char *Xml;
    bool Succeeded = false;
    const char *ErrorMessage = "";
    const char *Stamp = "";
    const char *UserId = "";
    int Sections = 0;
};

class AnswerHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(AnswerHeaderTest, ReadsTheTextOfTheFirstElementsChildren) {
    TSyncAnswer answer;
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
        HeaderCase{.Xml = "<data><actionResult>true</actionResult><sessionTimeStamp>17"
                          "</sessionTimeStamp><userId>42</userId><modulesData><module type='A'/>"
                          "<other/><module type='B'/></modulesData></data>",
                   .Succeeded = true,
                   .Stamp = "17",
                   .UserId = "42",
                   .Sections = 2},
        HeaderCase{.Xml = "<data><actionResult>True</actionResult><errorMessage>no</errorMessage>"
                          "</data>",
                   .ErrorMessage = "no"},
        HeaderCase{.Xml = "<data><actionResult> true</actionResult></data>"},
        HeaderCase{.Xml = "<data><actionResult><![CDATA[true]]></actionResult></data>",
                   .Succeeded = true},
        HeaderCase{.Xml = "<data/>"},
        // Another root: the header is still read from it, but it holds no module sections.
        HeaderCase{.Xml = "<answer><actionResult>true</actionResult><userId>5</userId><modulesData>"
                          "<module type='A'/></modulesData></answer>",
                   .Succeeded = true,
                   .UserId = "5"}));

struct SessionIdCase {
    const char *Text;
    bool Valid;
    int32_t Value;
};

class SessionIdTest : public ::testing::TestWithParam<SessionIdCase> {};

TEST_P(SessionIdTest, OnlyAPlainDecimalIntegerIsASessionId) {
    TSyncAnswer answer;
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

// Both ends with the same library: the program's request as the server reads it, and the server's
// answer as the program reads it, Cyrillic and an attached file included.
class ExchangeTest : public ::testing::Test {
protected:
    std::string Path(const char *name) const { return ToCp1251(Dir.path()) + "/" + name; }
    QTemporaryDir Dir;
};

TEST_F(ExchangeTest, TheServerReadsTheRequestTheProgramWrote) {
    {
        QFile log(FromCp1251(Path("log.txt")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("12.12.2026 10:00:00 line\r\n");
    }
    TSyncRequest sent;
    sent.SetUserId(SyncProtocol::UnknownUserId);
    sent.SetSessionTimeStamp("1765540800");
    sent.SetLastSuccessSessionId(-1);
    sent.SetAppName(SyncProtocol::AppName);
    pugi::xml_node report = sent.AddModuleSection(SyncProtocol::ErrorReportModule);
    ASSERT_TRUE(sent.AddFile(report, Path("log.txt")));
    pugi::xml_node info = sent.AddModuleSection(SyncProtocol::UserInfoModule)
                              .append_child(SyncProtocol::UserInfoElement);
    TSyncData::AppendChildText(info, "lpuName", Utf8ToCp1251("Роддом №1"));
    sent.WriteToFile(Path("request.out"), TPacketText::Utf8);

    TSyncRequest received;
    received.ReadFormFile(Path("request.out"), TPacketText::Utf8);
    EXPECT_EQ(received.GetAppName(), "velmora_1_1");
    EXPECT_EQ(received.GetUserId(), "-1");
    EXPECT_EQ(received.GetSessionTimeStamp(), "1765540800");
    EXPECT_EQ(received.GetLastSuccessSessionId(), -1);
    ASSERT_EQ(received.ModuleSections().size(), 2u);
    EXPECT_STREQ(received.ModuleSections()[1].name(), SyncProtocol::UserInfoModule);
    const pugi::xml_node contact = received.FindModuleSection(SyncProtocol::UserInfoModule)
                                       .child(SyncProtocol::UserInfoElement);
    EXPECT_EQ(TSyncData::ChildText(contact, "lpuName"), Utf8ToCp1251("Роддом №1"));
    EXPECT_FALSE(received.FindModuleSection(SyncProtocol::ApplicationUpdateModule));

    const pugi::xml_node log = received.FindModuleSection(SyncProtocol::ErrorReportModule)
                                   .child(SyncProtocol::FileElement);
    EXPECT_STREQ(log.attribute(SyncProtocol::NameAttribute).value(), SyncProtocol::LogFileName);
    received.SaveFile(TSyncData::FileId(log), Path("received-log.txt"));
    QFile copy(FromCp1251(Path("received-log.txt")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "12.12.2026 10:00:00 line\r\n");

    // A damaged number is the server's to refuse, not a silent -1 or 0.
    received.Document.child("data").child("lastSuccessSessionId").text().set("7a");
    EXPECT_THROW(received.GetLastSuccessSessionId(), EConvertError);
}

TEST_F(ExchangeTest, TheProgramReadsTheAnswerTheServerWrote) {
    {
        QFile package(FromCp1251(Path("0f3a9c.blob"))); // stored under its content hash
        ASSERT_TRUE(package.open(QIODevice::WriteOnly));
        package.write("PK\3\4 package");
    }
    TSyncAnswer sent;
    sent.SetActionResult(true);
    sent.SetErrorMessage(Utf8ToCp1251("Всё в порядке"));
    sent.SetSessionId(4711);
    sent.SetSessionTimeStamp("1765540800");
    sent.SetUserId("7001");
    pugi::xml_node update = sent.AddModuleSection(SyncProtocol::ApplicationUpdateModule);
    TSyncData::AppendChildText(update, SyncProtocol::ActionResultElement, SyncProtocol::HasUpdates);
    ASSERT_TRUE(sent.AttachFile(update, Path("0f3a9c.blob"), "update_1.1.zip"));
    TSyncData::AppendChildText(sent.AddModuleSection(SyncProtocol::UserInfoModule),
                               SyncProtocol::ActionResultElement, SyncProtocol::True);
    sent.WriteToFile(Path("answer.in"), TPacketText::Cp1251Refs);

    TSyncAnswer received;
    received.ReadFormFile(Path("answer.in"), TPacketText::Cp1251Refs);
    EXPECT_TRUE(received.ActionSucceeded());
    EXPECT_EQ(received.GetErrorMessage(), Utf8ToCp1251("Всё в порядке"));
    EXPECT_EQ(received.GetSessionId(), 4711);
    EXPECT_EQ(received.GetSessionTimeStamp(), "1765540800");
    EXPECT_EQ(received.GetUserId(), "7001");
    std::vector<std::string> types;
    for (const pugi::xml_node section : received.ModuleSections())
        types.push_back(section.attribute(SyncProtocol::TypeAttribute).value());
    EXPECT_EQ(types, (std::vector<std::string>{SyncProtocol::ApplicationUpdateModule,
                                               SyncProtocol::UserInfoModule}));

    const pugi::xml_node section = *received.ModuleSections().begin();
    EXPECT_EQ(TSyncData::ChildText(section, SyncProtocol::ActionResultElement), "hasUpdates");
    const pugi::xml_node file = section.child(SyncProtocol::FileElement);
    // The package travels under its name; where the server keeps it does not leave the server.
    EXPECT_STREQ(file.attribute(SyncProtocol::NameAttribute).value(), "update_1.1.zip");
    EXPECT_FALSE(file.attribute(SyncProtocol::PathAttribute));
    received.SaveFile(TSyncData::FileId(file), Path("update_1.1.zip"));
    QFile copy(FromCp1251(Path("update_1.1.zip")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("PK\3\4 package"));

    TSyncAnswer refusal;
    refusal.SetActionResult(false);
    EXPECT_FALSE(refusal.ActionSucceeded());
    EXPECT_EQ(refusal.HeaderText(SyncProtocol::ActionResultElement), "false");
}

} // namespace
