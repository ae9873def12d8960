#include "transport/THTTPTransferData.h"

#include "common/Cp1251.h"
#include "common/CyrillicRefs.h"
#include "common/Exceptions.h"
#include "common/TSecureFileStream.h"
#include "common/TXOREncryptor.h"
#include "common/Utils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

const char TransferKey[] = "7720193+816=!}{#=^[~!}{*>ZQWXRTPBMYGN;UAQIPZYRA=?{]W{M=^%~[PYZXW UVR ";
static_assert(sizeof(TransferKey) == 69 + 1, "the transfer key has 69 bytes");

namespace {

// Attachments move stream to stream in chunks of this size; no file is ever held whole.
constexpr int64_t kCopyChunk = 1 << 20;
constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();

std::string Cp(const char *utf8) {
    return ToCp1251(QString::fromUtf8(utf8));
}

std::string Key() {
    return std::string(TransferKey, sizeof(TransferKey) - 1);
}

[[noreturn]] void Fail(const std::string &message, bool log) {
    if (log)
        WriteLog(2, message);
    throw Exception(message);
}

// The packet's numbers are plain decimal integers: digits, a minus sign at most, nothing else
// (no blanks, no "+", no hexadecimal), within 32 bits. The message is the one of the settings'
// integer conversion, so both read alike in the log.
int32_t DecimalToInt(const std::string &text) {
    int32_t value = 0;
    const char *first = text.data();
    const char *last = text.data() + text.size();
    const bool shapeOk =
        !text.empty() &&
        (std::isdigit(static_cast<unsigned char>(text[0])) ||
         (text[0] == '-' && text.size() > 1 && std::isdigit(static_cast<unsigned char>(text[1]))));
    if (shapeOk) {
        auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc() && end == last)
            return value;
    }
    throw EConvertError("'" + text + "' is not a valid integer value");
}

bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

// The directory part of a path, with its trailing separator ("" when there is none), and the
// name after it.
std::string ExtractFilePath(const std::string &path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1]))
            return path.substr(0, i);
    return {};
}

std::string ExtractFileName(const std::string &path) {
    return path.substr(ExtractFilePath(path).size());
}

bool FileExists(const std::string &path) {
    const QFileInfo info(FromCp1251(path));
    return info.exists() && !info.isDir();
}

void WriteAll(TFileStream &stream, const char *data, int64_t count) {
    if (count > 0 && stream.Write(data, count) != count)
        throw EFCreateError("Cannot write file \"" + stream.FileName() + "\"");
}

// Copies exactly count bytes of source, starting at offset, to the current position of target.
// A source that ends early is an error: the packet's sizes would no longer describe its bytes.
void CopyBytes(TFileStream &source, int64_t offset, int64_t count, TFileStream &target) {
    if (source.Seek(offset, TSeekOrigin::soBeginning) != offset)
        throw Exception(Cp("Ошибка чтения файла \"") + source.FileName() + "\"");
    std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kCopyChunk)));
    while (count > 0) {
        const int64_t want = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
        const int64_t got = source.Read(buffer.data(), want);
        if (got <= 0)
            throw Exception(Cp("Ошибка чтения файла \"") + source.FileName() +
                            Cp("\": файл короче, чем указано в пакете"));
        WriteAll(target, buffer.data(), got);
        count -= got;
    }
}

} // namespace

bool find_nodes_by_name_walker::for_each(pugi::xml_node &node) {
    if (node.type() == pugi::node_element && Name == node.name())
        Nodes.push_back(node);
    return true;
}

void xml_ansistring_writer::write(const void *data, size_t size) {
    Target.append(static_cast<const char *>(data), size);
}

THTTPTransferData::THTTPTransferData() = default;
THTTPTransferData::~THTTPTransferData() = default;

bool THTTPTransferData::AddFile(pugi::xml_node parent, const std::string &path) {
    if (!FileExists(path))
        return false;
    pugi::xml_node file = parent.append_child("file");
    file.append_attribute("name").set_value(ExtractFileName(path).c_str());
    const std::string directory = ExtractFilePath(path);
    if (!directory.empty())
        file.append_attribute("path").set_value(directory.c_str());
    return true;
}

int THTTPTransferData::AddFiles(pugi::xml_node parent, int count,
                                const std::vector<std::string> &paths) {
    int added = 0;
    const int n = std::min<int>(count, static_cast<int>(paths.size()));
    for (int i = 0; i < n; ++i)
        if (AddFile(parent, paths[static_cast<std::size_t>(i)]))
            ++added;
    return added;
}

void THTTPTransferData::PrepareFileTable() {
    Files.clear();
    find_nodes_by_name_walker walker("file");
    Document.traverse(walker);
    int64_t offset = 0;
    int32_t id = 0;
    for (pugi::xml_node &element : walker.Nodes) {
        // A document is written once; stale numbering would duplicate the attributes.
        for (const char *name : {"size", "offset", "id"})
            element.remove_attribute(name);
        const std::string path =
            std::string(element.attribute("path").value()) + element.attribute("name").value();
        if (!FileExists(path))
            continue;
        auto stream = std::make_shared<TFileStream>(path, fmOpenRead | fmShareDenyNone);
        const int64_t size = FileSizeOf(path);
        // The packet describes sizes and positions in 32 bits; a larger file would be written
        // with a wrapped size that no reader can follow.
        if (size > kMaxPosition)
            throw Exception(Cp("THTTPTransferData::PrepareFileTable. Файл \"") + path +
                            Cp("\" слишком велик для пакета: ") + std::to_string(size) +
                            Cp(" байт, допустимо не более ") + std::to_string(kMaxPosition));
        if (offset + size > kMaxPosition)
            throw Exception(Cp("THTTPTransferData::PrepareFileTable. Вложенные файлы не "
                               "помещаются в пакет: вместе с \"") +
                            path + Cp("\" они занимают ") + std::to_string(offset + size) +
                            Cp(" байт, допустимо не более ") + std::to_string(kMaxPosition));
        TFileData &data = Files[id];
        data.Offset = 0;
        data.Size = static_cast<int32_t>(size);
        data.Stream = std::move(stream);
        element.append_attribute("size").set_value(std::to_string(size).c_str());
        element.append_attribute("offset").set_value(std::to_string(offset).c_str());
        element.append_attribute("id").set_value(std::to_string(id).c_str());
        offset += size;
        ++id;
    }
}

void THTTPTransferData::WriteToFile(const std::string &path) {
    FileName = path;
    bool created = false;
    try {
        {
            TSecureFileStream<TXOREncryptor> stream(path, Key(), fmCreate);
            created = true;
            PrepareFileTable();

            std::string printed;
            xml_ansistring_writer writer(printed);
            Document.save(writer, "", pugi::format_indent | pugi::format_no_declaration,
                          pugi::encoding_auto);
            const QByteArray xml = FromCp1251(printed).toUtf8();

            const std::string header =
                "Protocol-Version=1.0\nXML-Length=" + std::to_string(xml.size()) + "\n";
            int64_t total = static_cast<int64_t>(header.size()) + xml.size();
            for (const auto &entry : Files)
                total += entry.second.Size;
            if (total > kMaxPosition)
                throw Exception(Cp("THTTPTransferData::WriteToFile. Пакет слишком велик: ") +
                                std::to_string(total) + Cp(" байт, допустимо не более ") +
                                std::to_string(kMaxPosition));
            WriteAll(stream, header.data(), static_cast<int64_t>(header.size()));
            WriteAll(stream, xml.constData(), xml.size());
        }
        if (!Files.empty()) {
            // The attached bytes follow plain, through a stream of their own.
            TFileStream plain(path, fmOpenReadWrite | fmShareDenyNone);
            plain.Seek(0, TSeekOrigin::soEnd);
            for (const auto &[id, data] : Files)
                CopyBytes(*data.Stream, data.Offset, data.Size, plain);
        }
    } catch (...) {
        // A half-written packet must not be mistaken for a whole one and sent.
        if (created)
            QFile::remove(FromCp1251(path));
        throw;
    }
}

void THTTPTransferData::ReadFormFile(const std::string &path) {
    FileName = path;
    TSecureFileStream<TXOREncryptor> stream(path, Key(), fmOpenRead | fmShareDenyNone);

    char head[50];
    const int64_t got = std::max<int64_t>(stream.Read(head, sizeof(head)), 0);
    int lineFeeds = 0;
    int64_t end = -1;
    for (int64_t i = 0; i < got; ++i) {
        if (head[i] == '\n' && ++lineFeeds == 2) {
            end = i;
            break;
        }
    }
    if (end < 0)
        Fail(Cp("THTTPTransferData::ReadFormFile. Не найден заголовок пакета данных"), true);
    HeaderLength = static_cast<int32_t>(end + 1);
    ReadHeaderSection(std::string(head, static_cast<std::size_t>(end + 1)));

    // A length the file cannot hold is refused before anything is sized from it.
    if (XmlLength < 0 || int64_t(HeaderLength) + XmlLength > kMaxPosition)
        Fail(Cp("THTTPTransferData::ReadFormFile. Недопустимая длина XML-блока: ") +
                 std::to_string(XmlLength),
             true);
    DataOffset = HeaderLength + XmlLength;

    const int64_t fileSize = stream.Size();
    const int64_t present = std::clamp<int64_t>(fileSize - HeaderLength, 0, XmlLength);
    std::string xml(static_cast<std::size_t>(present), '\0');
    stream.Seek(HeaderLength, TSeekOrigin::soBeginning);
    const int64_t read = std::max<int64_t>(stream.Read(xml.data(), present), 0);
    xml.resize(static_cast<std::size_t>(read));

    // The answer is 8-bit text: Cyrillic arrives as references, and the bytes are not decoded
    // as UTF-8 (encoding_utf8 in pugixml's char mode copies them unchanged). A damaged block
    // leaves a partial document, which its reader finds lacking.
    const std::string decoded = DecodeCyrillicRefs(xml);
    Document.load_buffer(decoded.data(), decoded.size(), pugi::parse_default, pugi::encoding_utf8);

    LoadFileTable();
}

void THTTPTransferData::ReadHeaderSection(const std::string &text) {
    bool haveVersion = false;
    bool haveLength = false;
    std::string rest = text;
    while (true) {
        const std::size_t eq = rest.find('=');
        const std::size_t lf = rest.find('\n');
        // 1-based positions as the format defines them; 0 when absent.
        const std::size_t e = eq == std::string::npos ? 0 : eq + 1;
        const std::size_t n = lf == std::string::npos ? rest.size() + 1 : lf + 1;
        if (e > 2) {
            const std::string key = rest.substr(0, e - 1);
            const std::string value = n > e + 1 ? rest.substr(e, n - e - 1) : std::string();
            if (key == "Protocol-Version") {
                ProtocolVersion = value;
                haveVersion = true;
            } else if (key == "XML-Length") {
                XmlLength = DecimalToInt(value);
                haveLength = true;
            }
        }
        if (rest.empty() || lf == std::string::npos)
            break;
        rest.erase(0, lf + 1);
    }
    // Both lines must be there; a repeated line does not stand in for the missing one.
    if (!haveVersion || !haveLength)
        Fail(Cp("THTTPTransferData::ReadHeaderSection. Ошибка чтения заголовка пакета"), true);
}

void THTTPTransferData::LoadFileTable() {
    Files.clear();
    find_nodes_by_name_walker walker("file");
    Document.traverse(walker);
    if (walker.Nodes.empty())
        return;

    const int64_t fileSize = FileSizeOf(FileName);
    struct Entry {
        int32_t Id;
        int64_t Offset;
        int32_t Size;
    };
    std::vector<Entry> entries;
    int64_t position = DataOffset;
    for (const pugi::xml_node &element : walker.Nodes) {
        const int32_t size = DecimalToInt(element.attribute("size").value());
        int32_t id = 0;
        try {
            id = DecimalToInt(element.attribute("id").value());
        } catch (const EConvertError &) {
            id = 0;
        }
        // Sizes that the file does not hold would hand out truncated files later, and a
        // negative one would move the next file backwards: the packet is damaged.
        if (size < 0 || position + size > fileSize || position + size > kMaxPosition)
            Fail(Cp("THTTPTransferData::LoadFileTable. Вложенный файл \"") +
                     element.attribute("name").value() + "\" (id=" + std::to_string(id) +
                     Cp(", размер ") + std::to_string(size) + Cp(", позиция ") +
                     std::to_string(position) + Cp(") выходит за пределы пакета длиной ") +
                     std::to_string(fileSize) + Cp(" байт"),
                 true);
        entries.push_back({id, position, size});
        position += size;
    }

    // One plain stream on the packet file serves every attachment.
    auto stream = std::make_shared<TFileStream>(FileName, fmOpenRead | fmShareDenyNone);
    for (const Entry &entry : entries) {
        TFileData &data = Files[entry.Id];
        data.Offset = static_cast<int32_t>(entry.Offset);
        data.Size = entry.Size;
        data.Stream = stream;
    }
}

void THTTPTransferData::SaveFile(int32_t id, const std::string &destination) {
    const auto found = Files.find(id);
    if (found == Files.end())
        return;
    TFileStream target(destination, fmCreate);
    CopyBytes(*found->second.Stream, found->second.Offset, found->second.Size, target);
}
