#include "packet/THTTPTransferData.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Typed here once more on purpose: a slip in the program's copy of the key must not pass.
const std::string kKey = "7720193+816=!}{#=^[~!}{*>ZQWXRTPBMYGN;UAQIPZYRA=?{]W{M=^%~[PYZXW UVR ";

std::string Scramble(const std::string &plain) {
    std::string out = plain;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ kKey[i % kKey.size()]);
    return out;
}

// A packet as a peer writes it: scrambled header and XML, plain file data.
std::string MakePacket(const std::string &header, const std::string &xml,
                       const std::string &data = "") {
    return Scramble(header + xml) + data;
}

std::string Header(const std::string &xml) {
    return "Protocol-Version=1.0\nXML-Length=" + std::to_string(xml.size()) + "\n";
}

bool Exists(const std::string &path) {
    return QFile::exists(FromCp1251(path));
}

std::string Cp(const char *utf8) {
    return Utf8ToCp1251(utf8);
}

void WriteBytes(const std::string &path, const std::string &bytes) {
    QFile file(FromCp1251(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

std::string ReadBytes(const std::string &path) {
    QFile file(FromCp1251(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::string Sha256(const std::string &bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string Hex(const std::string &bytes) {
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex().toStdString();
}

// Packets in a scratch folder. The settings are never initialised in these tests (see main.cpp):
// the packet needs none.
class PacketTest : public ::testing::Test {
protected:
    std::string Folder() const { return ToCp1251(Dir.path()) + "/"; }
    std::string Path(const std::string &name) const { return Folder() + name; }

    // Reads the bytes as a received packet in the given text form and returns the failure's
    // message ("" if none).
    std::string ReadFailure(const std::string &bytes, THTTPTransferData &packet,
                            TPacketText text = TPacketText::Cp1251Refs) {
        WriteBytes(Path("answer.in"), bytes);
        try {
            packet.ReadFormFile(Path("answer.in"), text);
        } catch (const Exception &error) {
            return error.what();
        }
        return "";
    }

    QTemporaryDir Dir;
};

TEST_F(PacketTest, FixtureOfAnIndependentWriterReadsAsItsDescriptionSays) {
    QFile jsonFile(VELMORA_FIXTURES "/packets/answer.expected.json");
    ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(jsonFile.readAll()).object();

    THTTPTransferData packet;
    packet.ReadFormFile(VELMORA_FIXTURES "/packets/answer.in", TPacketText::Cp1251Refs);

    const QJsonObject header = expected["header"].toObject();
    EXPECT_EQ(packet.ProtocolVersion, header["Protocol-Version"].toString().toStdString());
    EXPECT_EQ(packet.XmlLength, header["XML-Length"].toInt());
    EXPECT_EQ(packet.DataOffset, packet.HeaderLength + packet.XmlLength);

    const pugi::xml_node data = packet.Document.child("data");
    EXPECT_EQ(std::string(data.child_value("actionResult")),
              expected["actionResult"].toString().toStdString());
    EXPECT_EQ(Hex(data.child_value("errorMessage")),
              expected["errorMessage_cp1251_hex"].toString().toStdString());
    EXPECT_EQ(data.child("sessionId").text().as_int(), expected["sessionId"].toInt());
    EXPECT_EQ(std::string(data.child_value("sessionTimeStamp")),
              expected["sessionTimeStamp"].toString().toStdString());
    EXPECT_EQ(std::string(data.child_value("userId")), expected["userId"].toString().toStdString());

    std::vector<std::string> modules;
    for (pugi::xml_node module : data.child("modulesData").children("module"))
        modules.push_back(module.attribute("type").value());
    std::vector<std::string> expectedModules;
    for (const QJsonValue &name : expected["modules_in_order"].toArray())
        expectedModules.push_back(name.toString().toStdString());
    EXPECT_EQ(modules, expectedModules);
    EXPECT_EQ(Hex(data.child("modulesData").child("module").child_value("errorMessage")),
              expected["update_errorMessage_cp1251_hex"].toString().toStdString());

    const QJsonObject files = expected["files"].toObject();
    ASSERT_EQ(packet.Files.size(), std::size_t(files.size()));
    for (auto it = files.begin(); it != files.end(); ++it) {
        const int id = it.key().toInt();
        const QJsonObject file = it.value().toObject();
        const std::string target = Path("out-" + it.key().toStdString());
        packet.SaveFile(id, target);
        const std::string bytes = ReadBytes(target);
        EXPECT_EQ(qsizetype(bytes.size()), file["size"].toInteger()) << "id " << id;
        EXPECT_EQ(Sha256(bytes), file["sha256"].toString().toStdString()) << "id " << id;
    }
    EXPECT_EQ(packet.HeaderLength + packet.XmlLength + 1024 + 100, expected["packet_size"].toInt());
}

TEST_F(PacketTest, WrittenPacketMatchesTheFormatByteForByte) {
    const std::string dir = Folder();
    WriteBytes(dir + "one.bin", "ABC");
    WriteBytes(dir + "three.bin", "defgh");

    THTTPTransferData packet;
    pugi::xml_node root = packet.Document.append_child("data");
    root.append_child("text").text().set("hi");
    pugi::xml_node files = root.append_child("files");
    ASSERT_TRUE(packet.AddFile(files, dir + "one.bin"));
    // A file that is gone by the time the packet is written sends nothing and gets no number.
    pugi::xml_node gone = files.append_child("file");
    gone.append_attribute("name").set_value("two.bin");
    gone.append_attribute("path").set_value(dir.c_str());
    ASSERT_TRUE(packet.AddFile(files, dir + "three.bin"));

    packet.WriteToFile(Path("request.out"), TPacketText::Utf8);

    const std::string xml = "<data>\n<text>hi</text>\n<files>\n"
                            "<file name=\"one.bin\" path=\"" +
                            dir +
                            "\" size=\"3\" offset=\"0\" id=\"0\" />\n"
                            "<file name=\"two.bin\" path=\"" +
                            dir +
                            "\" />\n"
                            "<file name=\"three.bin\" path=\"" +
                            dir +
                            "\" size=\"5\" offset=\"3\" id=\"1\" />\n"
                            "</files>\n</data>\n";
    EXPECT_EQ(ReadBytes(Path("request.out")), MakePacket(Header(xml), xml, "ABCdefgh"));
    EXPECT_EQ(packet.FileName, Path("request.out"));
    ASSERT_EQ(packet.Files.size(), 2u);
    EXPECT_EQ(packet.Files.at(0).Size, 3);
    EXPECT_EQ(packet.Files.at(1).Size, 5);
}

TEST_F(PacketTest, PacketWithoutFilesEndsWithItsXmlAndKeysTheXmlOnTheFilePosition) {
    THTTPTransferData packet;
    packet.Document.append_child("data").text().set("hello");
    packet.WriteToFile(Path("request.out"), TPacketText::Utf8);

    const std::string bytes = ReadBytes(Path("request.out"));
    // "XML-Length=19": a 35-byte header, so the first XML byte meets key byte 35.
    ASSERT_EQ(bytes.size(), 35u + 19u);
    EXPECT_EQ(bytes[35], char('<' ^ kKey[35]));
    EXPECT_EQ(Scramble(bytes), "Protocol-Version=1.0\nXML-Length=19\n<data>hello</data>\n");
}

// The program writes UTF-8 and reads references; the server the other way round. Each form
// writes its own bytes and reads its own bytes back into the same code page 1251 document, names
// in attributes and attached files included.
TEST_F(PacketTest, EachTextFormWritesItsBytesAndReadsThemBackIntoTheSameDocument) {
    struct Case {
        const char *Name;
        TPacketText Text;
        std::string Xml; // the XML block on the wire
    };
    const Case cases[] = {
        {"UTF-8", TPacketText::Utf8,
         "<data>\n<lpuName>Роддом №1, ёлка Ё</lpuName>\n<file name=\"отчёт.txt\" size=\"3\" "
         "offset=\"0\" id=\"0\" />\n</data>\n"}, // this source file is UTF-8
        {"code page 1251 with references", TPacketText::Cp1251Refs,
         "<data>\n<lpuName>&#x420;&#x43E;&#x434;&#x434;&#x43E;&#x43C; \xB9"
         "1, &#x451;&#x43B;&#x43A;&#x430; &#x401;</lpuName>\n<file name=\"&#x43E;&#x442;&#x447;"
         "&#x451;&#x442;.txt\" size=\"3\" offset=\"0\" id=\"0\" />\n</data>\n"},
    };
    const std::string name = Cp("Роддом №1, ёлка Ё");
    const std::string file = Cp("отчёт.txt");
    WriteBytes(Path("report.bin"), "abc");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        THTTPTransferData sent;
        pugi::xml_node root = sent.Document.append_child("data");
        root.append_child("lpuName").text().set(name.c_str());
        ASSERT_TRUE(sent.AttachFile(root, Path("report.bin"), file));
        sent.WriteToFile(Path("packet.bin"), c.Text);
        EXPECT_EQ(ReadBytes(Path("packet.bin")), MakePacket(Header(c.Xml), c.Xml, "abc"));

        THTTPTransferData received;
        ASSERT_EQ(ReadFailure(ReadBytes(Path("packet.bin")), received, c.Text), "");
        const pugi::xml_node data = received.Document.child("data");
        EXPECT_EQ(Hex(data.child_value("lpuName")), Hex(name));
        EXPECT_EQ(Hex(data.child("file").attribute("name").value()), Hex(file));
        received.SaveFile(0, Path("report.out"));
        EXPECT_EQ(ReadBytes(Path("report.out")), "abc");
    }
}

// What arrives that the other end did not write itself: references the program reads only where
// they are letters of the code page, raw UTF-8 as two characters; the server takes every
// reference and every UTF-8 letter into the code page.
TEST_F(PacketTest, ReceivedTextIsTakenIntoTheCodePageAsItsFormSays) {
    struct Case {
        TPacketText Text;
        const char *Xml;
        std::string A, B, C;
    };
    const Case cases[] = {
        {TPacketText::Cp1251Refs, "<d><a>&#x410;&#x43F;</a><b>А</b><c>&#x41;&#x2116;</c></d>",
         "\xC0\xEF", "\xD0\x90", "A\xE2\x84\x96"},
        {TPacketText::Utf8, "<d><a>&#x410;&#x43F;</a><b>А</b><c>&#x41;&#x2116;</c></d>", "\xC0\xEF",
         "\xC0", "A\xB9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text == TPacketText::Utf8 ? "UTF-8" : "references");
        THTTPTransferData packet;
        ASSERT_EQ(ReadFailure(MakePacket(Header(c.Xml), c.Xml), packet, c.Text), "");
        const pugi::xml_node d = packet.Document.child("d");
        EXPECT_EQ(Hex(d.child_value("a")), Hex(c.A));
        EXPECT_EQ(Hex(d.child_value("b")), Hex(c.B));
        EXPECT_EQ(Hex(d.child_value("c")), Hex(c.C));
    }
}

TEST_F(PacketTest, AttachmentsSurviveTheRoundTripAndAreSplitOnlyOnRequest) {
    const std::string dir = Folder();
    // Larger than the copy chunk and not a multiple of it; an empty file; a small one.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 131 + i / 7) & 0xFF);
    WriteBytes(dir + "big.bin", big);
    WriteBytes(dir + "empty.bin", "");
    WriteBytes(dir + "small.bin", "xyz");

    {
        THTTPTransferData request;
        pugi::xml_node root = request.Document.append_child("data");
        EXPECT_EQ(request.AddFiles(root, 4, dir + "big.bin", dir + "missing.bin", dir + "empty.bin",
                                   (dir + "small.bin").c_str()),
                  3);
        request.WriteToFile(Path("packet.bin"), TPacketText::Utf8);
    }

    THTTPTransferData packet;
    packet.ReadFormFile(Path("packet.bin"), TPacketText::Cp1251Refs);
    EXPECT_EQ(packet.ProtocolVersion, "1.0");
    EXPECT_EQ(packet.DataOffset, packet.HeaderLength + packet.XmlLength);
    ASSERT_EQ(packet.Files.size(), 3u);
    EXPECT_EQ(packet.Files.at(0).Offset, packet.DataOffset);
    EXPECT_EQ(packet.Files.at(2).Offset, packet.DataOffset + int32_t(big.size()));

    // Out of order on purpose: every extraction positions the stream itself.
    packet.SaveFile(2, Path("small.out"));
    packet.SaveFile(0, Path("big.out"));
    packet.SaveFile(1, Path("empty.out"));
    packet.SaveFile(7, Path("none.out"));
    EXPECT_EQ(ReadBytes(Path("small.out")), "xyz");
    EXPECT_EQ(ReadBytes(Path("big.out")) == big, true);
    EXPECT_TRUE(Exists(Path("empty.out")));
    EXPECT_EQ(ReadBytes(Path("empty.out")), "");
    EXPECT_FALSE(Exists(Path("none.out")));
}

TEST_F(PacketTest, FileElementsAreFoundBySizesInDocumentOrder) {
    // Offsets on the wire are not believed; ids may be missing (0) or repeated (the later wins).
    const std::string xml = "<d><x><file id=\"4\" size=\"10\" offset=\"77\"/></x>"
                            "<file size=\"5\" offset=\"0\"/><file id=\"4\" size=\"2\"/>"
                            "<file id=\"zz\" size=\"0\"/></d>";
    THTTPTransferData packet;
    ASSERT_EQ(ReadFailure(MakePacket("Protocol-Version=2.7\nXML-Length=" +
                                         std::to_string(xml.size()) + "\n",
                                     xml, "0123456789abcdeXY"),
                          packet),
              "");
    EXPECT_EQ(packet.ProtocolVersion, "2.7");
    ASSERT_EQ(packet.Files.size(), 2u);
    EXPECT_EQ(packet.Files.at(4).Offset, packet.DataOffset + 15);
    EXPECT_EQ(packet.Files.at(4).Size, 2);
    // id 0: first the element without id (5 bytes), then the one with a non-numeric id.
    EXPECT_EQ(packet.Files.at(0).Offset, packet.DataOffset + 17);
    EXPECT_EQ(packet.Files.at(0).Size, 0);
    packet.SaveFile(4, Path("four.out"));
    EXPECT_EQ(ReadBytes(Path("four.out")), "XY");
}

struct ReadCase {
    const char *name;
    std::string bytes;
    std::string message; // exact, or the beginning when prefix is true
    bool prefix;
};

TEST_F(PacketTest, DamagedPacketsFailWithAClearMessage) {
    const std::string noHeader =
        Cp("THTTPTransferData::ReadFormFile. Не найден заголовок пакета данных");
    const std::string badHeader =
        Cp("THTTPTransferData::ReadHeaderSection. Ошибка чтения заголовка пакета");
    const std::string table = "THTTPTransferData::LoadFileTable.";
    const std::string unreadable = Cp("THTTPTransferData::ReadFormFile. XML-блок не читается: ");
    const std::string pv = "Protocol-Version=1.0\n";
    const auto Packet = [](const std::string &xml, const std::string &data) {
        return MakePacket(Header(xml), xml, data);
    };
    const std::vector<ReadCase> cases = {
        {"one header line", Scramble(pv + "XML-Length=5"), noHeader, false},
        {"second line feed after 50 bytes",
         Scramble(pv + "Padding=" + std::string(30, 'x') + "\nXML-Length=0\n"), noHeader, false},
        {"shorter than a header", Scramble("Prot"), noHeader, false},
        {"empty file", "", noHeader, false},
        {"CR LF line ends", Scramble("Protocol-Version=1.0\r\nXML-Length=4\r\n<a/>"),
         "'4\r' is not a valid integer value", false},
        {"no version line", Scramble("Version=1.0\nXML-Length=4\n<a/>"), badHeader, false},
        {"version line twice", Scramble(pv + pv + "<a/>"), badHeader, false},
        {"hexadecimal length", Scramble(pv + "XML-Length=$4\n<a/>"),
         "'$4' is not a valid integer value", false},
        {"negative length", Scramble(pv + "XML-Length=-5\n<a/>"),
         Cp("THTTPTransferData::ReadFormFile. Недопустимая длина XML-блока: -5"), false},
        // No document comes near 16 MiB; nothing is sized from a larger length.
        {"length above 16 MiB", Scramble(pv + "XML-Length=16777217\n<a/>"),
         Cp("THTTPTransferData::ReadFormFile. Недопустимая длина XML-блока: 16777217"), false},
        // A partial document never passes for a packet: its header elements may be there.
        {"XML cut off", Scramble(pv + "XML-Length=5000\n<d><actionResult>true</actionResult>"),
         unreadable, true},
        {"XML not well formed", Packet("<d><a>1</b></d>", ""), unreadable, true},
        {"empty XML block", Scramble(pv + "XML-Length=0\n"), unreadable, true},
        {"file without size", Packet("<d><file id=\"0\"/></d>", ""),
         "'' is not a valid integer value", false},
        {"size in hexadecimal", Packet("<d><file size=\"0x3\"/></d>", "abc"),
         "'0x3' is not a valid integer value", false},
        {"negative size", Packet("<d><file size=\"-3\"/><file size=\"3\"/></d>", "abc"), table,
         true},
        {"sizes past the end", Packet("<d><file size=\"3\"/><file size=\"4\"/></d>", "abcdef"),
         table, true},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        THTTPTransferData packet;
        const std::string message = ReadFailure(c.bytes, packet);
        if (c.prefix)
            EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
        else
            EXPECT_EQ(message, c.message);
        EXPECT_TRUE(packet.Files.empty());
        // The caller logs; the packet has no log of its own to write to.
        EXPECT_FALSE(Exists("log.txt"));
        EXPECT_FALSE(Exists(Path("log.txt")));
    }
}

TEST_F(PacketTest, MissingPacketFileFailsToOpen) {
    THTTPTransferData packet;
    EXPECT_THROW(packet.ReadFormFile(Path("nothing.in"), TPacketText::Cp1251Refs), EFOpenError);
}

TEST_F(PacketTest, AddFileNamesTheFileAndItsDirectoryOnlyWhenThereIsOne) {
    WriteBytes(Path("here.bin"), "12345");
    THTTPTransferData packet;
    pugi::xml_node root = packet.Document.append_child("data");
    EXPECT_FALSE(packet.AddFile(root, Path("missing.bin")));
    EXPECT_FALSE(packet.AddFile(root, Folder())); // a directory
    EXPECT_TRUE(packet.AddFile(root, Path("here.bin")));
    EXPECT_EQ(std::string(root.child("file").attribute("name").value()), "here.bin");
    EXPECT_EQ(std::string(root.child("file").attribute("path").value()), Folder());

    // A bare name is resolved against the working directory when the packet is written.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    THTTPTransferData bare;
    EXPECT_TRUE(bare.AddFile(bare.Document.append_child("data"), "here.bin"));
    EXPECT_FALSE(bare.Document.child("data").child("file").attribute("path"));
    bare.WriteToFile(Path("bare.out"), TPacketText::Utf8);
    QDir::setCurrent(previous);
    ASSERT_EQ(bare.Files.size(), 1u);
    const std::string bytes = ReadBytes(Path("bare.out"));
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "12345");
}

TEST_F(PacketTest, AttachmentsThatThe32BitFieldsCannotDescribeAreRefused) {
    // Sparse files: sizes without the disk space.
    const auto sparse = [&](const std::string &name, qint64 size) {
        QFile file(FromCp1251(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    };
    sparse("huge.bin", qint64(1) << 31);
    sparse("half1.bin", (qint64(1) << 30) + (qint64(1) << 29));
    sparse("half2.bin", (qint64(1) << 30) + (qint64(1) << 29));

    const std::vector<std::vector<std::string>> cases = {{"huge.bin"}, {"half1.bin", "half2.bin"}};
    for (const auto &names : cases) {
        SCOPED_TRACE(names.front());
        THTTPTransferData packet;
        pugi::xml_node root = packet.Document.append_child("data");
        for (const std::string &name : names)
            ASSERT_TRUE(packet.AddFile(root, Path(name)));
        try {
            packet.WriteToFile(Path("request.out"), TPacketText::Utf8);
            ADD_FAILURE() << "written";
        } catch (const Exception &error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("THTTPTransferData::PrepareFileTable. ", 0), 0u) << message;
            EXPECT_NE(message.find(Path(names.back())), std::string::npos) << message;
        }
        // No half-written packet is left to be sent.
        EXPECT_FALSE(Exists(Path("request.out")));
    }
}

} // namespace
