#include "transport/THTTPTransferData.h"

#include "AppDirFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

bool Exists(const std::string &path) {
    return QFile::exists(FromCp1251(path));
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

class PacketTest : public AppDirTest {
protected:
    std::string Log() { return Exists(Path("log.txt")) ? ReadBytes(Path("log.txt")) : ""; }

    // Reads the bytes as a received packet and returns the failure's message ("" if none).
    std::string ReadFailure(const std::string &bytes, THTTPTransferData &packet) {
        WriteBytes(Path("answer.in"), bytes);
        try {
            packet.ReadFormFile(Path("answer.in"));
        } catch (const Exception &error) {
            return error.what();
        }
        return "";
    }
};

TEST_F(PacketTest, FixtureOfAnIndependentWriterReadsAsItsDescriptionSays) {
    QFile jsonFile(VELMORA_FIXTURES "/packets/answer.expected.json");
    ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(jsonFile.readAll()).object();

    THTTPTransferData packet;
    packet.ReadFormFile(VELMORA_FIXTURES "/packets/answer.in");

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
    const std::string dir = TAppConfig::Instance().AppPath;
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

    packet.WriteToFile(Path("request.out"));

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
    packet.WriteToFile(Path("request.out"));

    const std::string bytes = ReadBytes(Path("request.out"));
    // "XML-Length=19": a 35-byte header, so the first XML byte meets key byte 35.
    ASSERT_EQ(bytes.size(), 35u + 19u);
    EXPECT_EQ(bytes[35], char('<' ^ kKey[35]));
    EXPECT_EQ(Scramble(bytes), "Protocol-Version=1.0\nXML-Length=19\n<data>hello</data>\n");
}

TEST_F(PacketTest, CyrillicTravelsAsUtf8OutAndArrivesFromReferences) {
    THTTPTransferData request;
    request.Document.append_child("m").text().set(Cp("Привет").c_str());
    request.WriteToFile(Path("request.out"));
    const std::string xml = "<m>Привет</m>\n"; // this source file is UTF-8
    EXPECT_EQ(ReadBytes(Path("request.out")), MakePacket(Header(xml), xml));
    EXPECT_EQ(xml.size(), std::string("<m>123456</m>\n").size() + 6);

    // A reference becomes the code page byte; raw UTF-8 is taken as two code page characters;
    // references of other shapes are the parser's.
    const std::string answer = "<d><a>&#x410;&#x43F;</a><b>А</b><c>&#x41;&#x2116;</c></d>";
    THTTPTransferData packet;
    ASSERT_EQ(ReadFailure(MakePacket(Header(answer), answer), packet), "");
    const pugi::xml_node d = packet.Document.child("d");
    EXPECT_EQ(std::string(d.child_value("a")), "\xC0\xEF");
    EXPECT_EQ(std::string(d.child_value("b")), "\xD0\x90");
    EXPECT_EQ(std::string(d.child_value("c")), "A\xE2\x84\x96");
}

TEST_F(PacketTest, AttachmentsSurviveTheRoundTripAndAreSplitOnlyOnRequest) {
    const std::string dir = TAppConfig::Instance().AppPath;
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
        request.WriteToFile(Path("packet.bin"));
    }

    THTTPTransferData packet;
    packet.ReadFormFile(Path("packet.bin"));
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

TEST_F(PacketTest, DamagedXmlGivesAPartialDocumentNotAFailure) {
    // XML-Length beyond the end of the file: only the bytes present are parsed.
    THTTPTransferData packet;
    EXPECT_EQ(
        ReadFailure(MakePacket("Protocol-Version=1.0\nXML-Length=5000\n", "<d><a>1</a>"), packet),
        "");
    EXPECT_TRUE(packet.Files.empty());
}

struct ReadCase {
    const char *name;
    std::string bytes;
    std::string message; // exact, or the beginning when prefix is true
    bool prefix;
    bool logged;
};

TEST_F(PacketTest, DamagedPacketsFailWithAClearMessage) {
    const std::string noHeader =
        Cp("THTTPTransferData::ReadFormFile. Не найден заголовок пакета данных");
    const std::string badHeader =
        Cp("THTTPTransferData::ReadHeaderSection. Ошибка чтения заголовка пакета");
    const std::string table = "THTTPTransferData::LoadFileTable.";
    const std::string pv = "Protocol-Version=1.0\n";
    const auto Packet = [](const std::string &xml, const std::string &data) {
        return MakePacket(Header(xml), xml, data);
    };
    const std::vector<ReadCase> cases = {
        {"one header line", Scramble(pv + "XML-Length=5"), noHeader, false, true},
        {"second line feed after 50 bytes",
         Scramble(pv + "Padding=" + std::string(30, 'x') + "\nXML-Length=0\n"), noHeader, false,
         true},
        {"shorter than a header", Scramble("Prot"), noHeader, false, true},
        {"empty file", "", noHeader, false, true},
        {"CR LF line ends", Scramble("Protocol-Version=1.0\r\nXML-Length=4\r\n<a/>"),
         "'4\r' is not a valid integer value", false, false},
        {"no version line", Scramble("Version=1.0\nXML-Length=4\n<a/>"), badHeader, false, true},
        {"version line twice", Scramble(pv + pv + "<a/>"), badHeader, false, true},
        {"hexadecimal length", Scramble(pv + "XML-Length=$4\n<a/>"),
         "'$4' is not a valid integer value", false, false},
        {"negative length", Scramble(pv + "XML-Length=-5\n<a/>"),
         Cp("THTTPTransferData::ReadFormFile. Недопустимая длина XML-блока: -5"), false, true},
        {"file without size", Packet("<d><file id=\"0\"/></d>", ""),
         "'' is not a valid integer value", false, false},
        {"size in hexadecimal", Packet("<d><file size=\"0x3\"/></d>", "abc"),
         "'0x3' is not a valid integer value", false, false},
        {"negative size", Packet("<d><file size=\"-3\"/><file size=\"3\"/></d>", "abc"), table,
         true, true},
        {"sizes past the end", Packet("<d><file size=\"3\"/><file size=\"4\"/></d>", "abcdef"),
         table, true, true},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(FromCp1251(Path("log.txt")));
        THTTPTransferData packet;
        const std::string message = ReadFailure(c.bytes, packet);
        if (c.prefix)
            EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
        else
            EXPECT_EQ(message, c.message);
        EXPECT_EQ(Log().find(message) != std::string::npos, c.logged) << Log();
        EXPECT_TRUE(packet.Files.empty());
    }
}

TEST_F(PacketTest, MissingPacketFileFailsToOpen) {
    THTTPTransferData packet;
    EXPECT_THROW(packet.ReadFormFile(Path("nothing.in")), EFOpenError);
}

TEST_F(PacketTest, AddFileNamesTheFileAndItsDirectoryOnlyWhenThereIsOne) {
    WriteBytes(Path("here.bin"), "12345");
    THTTPTransferData packet;
    pugi::xml_node root = packet.Document.append_child("data");
    EXPECT_FALSE(packet.AddFile(root, Path("missing.bin")));
    EXPECT_FALSE(packet.AddFile(root, TAppConfig::Instance().AppPath)); // a directory
    EXPECT_TRUE(packet.AddFile(root, Path("here.bin")));
    EXPECT_EQ(std::string(root.child("file").attribute("name").value()), "here.bin");
    EXPECT_EQ(std::string(root.child("file").attribute("path").value()),
              TAppConfig::Instance().AppPath);

    // A bare name is resolved against the working directory when the packet is written.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    THTTPTransferData bare;
    EXPECT_TRUE(bare.AddFile(bare.Document.append_child("data"), "here.bin"));
    EXPECT_FALSE(bare.Document.child("data").child("file").attribute("path"));
    bare.WriteToFile(Path("bare.out"));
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
            packet.WriteToFile(Path("request.out"));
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
