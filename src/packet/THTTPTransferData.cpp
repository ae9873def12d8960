#include "packet/THTTPTransferData.h"

#include "common/Convert.h"
#include "common/Cp1251.h"
#include "common/CyrillicRefs.h"
#include "common/Exceptions.h"
#include "common/FileUtils.h"
#include "common/TSecureFileStream.h"
#include "common/TXOREncryptor.h"
#include "packet/Decimal.h"
#include "packet/SyncProtocol.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

const char TransferKey[] = "7720193+816=!}{#=^[~!}{*>ZQWXRTPBMYGN;UAQIPZYRA=?{]W{M=^%~[PYZXW UVR ";
static_assert(sizeof(TransferKey) == 69 + 1, "the transfer key has 69 bytes");

namespace {

// Attachments move stream to stream in chunks of this size; no file is ever held whole.
constexpr int64_t kCopyChunk = 1 << 20;
constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();

std::string Key() {
    return std::string(TransferKey, sizeof(TransferKey) - 1);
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
        throw Exception(Utf8ToCp1251("Ошибка чтения файла \"") + source.FileName() + "\"");
    std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kCopyChunk)));
    while (count > 0) {
        const int64_t want = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
        const int64_t got = source.Read(buffer.data(), want);
        if (got <= 0)
            throw Exception(Utf8ToCp1251("Ошибка чтения файла \"") + source.FileName() +
                            Utf8ToCp1251("\": файл короче, чем указано в пакете"));
        WriteAll(target, buffer.data(), got);
        count -= got;
    }
}

// The printed document (code page 1251) as the XML block's bytes in the given text form.
std::string EncodeXml(const std::string &printed, TPacketText text) {
    if (text == TPacketText::Cp1251Refs)
        return EncodeCyrillicRefs(printed);
    const QByteArray utf8 = FromCp1251(printed).toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

bool IsAscii(const char *text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    return true;
}

std::string Utf8TextToCp1251(const char *text) {
    return ToCp1251(QString::fromUtf8(text));
}

// Turns every name and value of a document parsed from UTF-8 into code page 1251. A walker, not a
// recursion: a hostile document may nest deeper than the stack.
class ToCp1251Walker : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node &node) override {
        if (!IsAscii(node.name()))
            node.set_name(Utf8TextToCp1251(node.name()).c_str());
        if (!IsAscii(node.value()))
            node.set_value(Utf8TextToCp1251(node.value()).c_str());
        for (pugi::xml_attribute attribute : node.attributes()) {
            if (!IsAscii(attribute.name()))
                attribute.set_name(Utf8TextToCp1251(attribute.name()).c_str());
            if (!IsAscii(attribute.value()))
                attribute.set_value(Utf8TextToCp1251(attribute.value()).c_str());
        }
        return true;
    }
};

// A buffer of pugixml's own allocation, which a document can take over (load_buffer_inplace_own),
// freed here unless it was taken.
class XmlBuffer {
public:
    explicit XmlBuffer(std::size_t size)
        : data_(static_cast<char *>(pugi::get_memory_allocation_function()(size ? size : 1))),
          size_(size) {
        if (!data_)
            throw std::bad_alloc();
    }
    ~XmlBuffer() {
        if (data_)
            pugi::get_memory_deallocation_function()(data_);
    }
    XmlBuffer(const XmlBuffer &) = delete;
    XmlBuffer &operator=(const XmlBuffer &) = delete;

    char *Data() const { return data_; }
    std::size_t Size() const { return size_; }
    void Shrink(std::size_t size) { size_ = size; }
    // Parses the buffer in place into document, which then owns it.
    pugi::xml_parse_result LoadInto(pugi::xml_document &document) {
        char *data = std::exchange(data_, nullptr);
        return document.load_buffer_inplace_own(data, size_, pugi::parse_default,
                                                pugi::encoding_utf8);
    }

private:
    char *data_;
    std::size_t size_;
};

// Parses the XML block in the given text form into document (code page 1251), in place: the
// bytes are held once, by the document. A block that does not parse whole is refused; a partial
// document must never pass for an answer.
void LoadXml(pugi::xml_document &document, XmlBuffer &xml, TPacketText text) {
    // Code page 1251 with references: Cyrillic arrives as references, and the bytes are not
    // decoded as UTF-8 (encoding_utf8 in pugixml's char mode copies them unchanged). UTF-8: parsed
    // as it stands, so that character references of any letter become UTF-8 as well, then every
    // text is taken into the code page.
    if (text == TPacketText::Cp1251Refs)
        xml.Shrink(DecodeCyrillicRefsInPlace(xml.Data(), xml.Size()));
    const pugi::xml_parse_result result = xml.LoadInto(document);
    if (!result) {
        document.reset();
        throw Exception(Utf8ToCp1251("THTTPTransferData::ReadFormFile. XML-блок не читается: ") +
                        result.description() + Utf8ToCp1251(" (байт ") +
                        std::to_string(result.offset) + ")");
    }
    if (text == TPacketText::Utf8) {
        ToCp1251Walker walker;
        document.traverse(walker);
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
    pugi::xml_node file = parent.append_child(SyncProtocol::FileElement);
    file.append_attribute(SyncProtocol::NameAttribute).set_value(ExtractFileName(path).c_str());
    const std::string directory = ExtractFilePath(path);
    if (!directory.empty())
        file.append_attribute(SyncProtocol::PathAttribute).set_value(directory.c_str());
    return true;
}

bool THTTPTransferData::AttachFile(pugi::xml_node parent, const std::string &source,
                                   const std::string &name) {
    if (!FileExists(source))
        return false;
    pugi::xml_node file = parent.append_child(SyncProtocol::FileElement);
    file.append_attribute(SyncProtocol::NameAttribute).set_value(name.c_str());
    sources_[file.internal_object()] = source;
    return true;
}

std::string THTTPTransferData::SourceOf(const pugi::xml_node &element) const {
    const auto attached = sources_.find(element.internal_object());
    if (attached != sources_.end())
        return attached->second;
    return std::string(element.attribute(SyncProtocol::PathAttribute).value()) +
           element.attribute(SyncProtocol::NameAttribute).value();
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
    find_nodes_by_name_walker walker(SyncProtocol::FileElement);
    Document.traverse(walker);
    int64_t offset = 0;
    int32_t id = 0;
    for (pugi::xml_node &element : walker.Nodes) {
        // A document is written once; stale numbering would duplicate the attributes.
        for (const char *name : {SyncProtocol::SizeAttribute, SyncProtocol::OffsetAttribute,
                                 SyncProtocol::IdAttribute})
            element.remove_attribute(name);
        const std::string path = SourceOf(element);
        if (!FileExists(path))
            continue;
        auto stream = std::make_shared<TFileStream>(path, fmOpenRead | fmShareDenyNone);
        const int64_t size = FileSizeOf(path);
        // The packet describes sizes and positions in 32 bits; a larger file would be written
        // with a wrapped size that no reader can follow.
        if (size > kMaxPosition)
            throw Exception(Utf8ToCp1251("THTTPTransferData::PrepareFileTable. Файл \"") + path +
                            Utf8ToCp1251("\" слишком велик для пакета: ") + std::to_string(size) +
                            Utf8ToCp1251(" байт, допустимо не более ") +
                            std::to_string(kMaxPosition));
        if (offset + size > kMaxPosition)
            throw Exception(
                Utf8ToCp1251("THTTPTransferData::PrepareFileTable. Вложенные файлы не "
                             "помещаются в пакет: вместе с \"") +
                path + Utf8ToCp1251("\" они занимают ") + std::to_string(offset + size) +
                Utf8ToCp1251(" байт, допустимо не более ") + std::to_string(kMaxPosition));
        TFileData &data = Files[id];
        data.Offset = 0;
        data.Size = static_cast<int32_t>(size);
        data.Stream = std::move(stream);
        element.append_attribute(SyncProtocol::SizeAttribute)
            .set_value(std::to_string(size).c_str());
        element.append_attribute(SyncProtocol::OffsetAttribute)
            .set_value(std::to_string(offset).c_str());
        element.append_attribute(SyncProtocol::IdAttribute).set_value(std::to_string(id).c_str());
        offset += size;
        ++id;
    }
}

void THTTPTransferData::WriteToFile(const std::string &path, TPacketText text) {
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
            const std::string xml = EncodeXml(printed, text);
            // What the reading end would refuse is not written.
            if (xml.size() > static_cast<std::size_t>(MaxXmlLength))
                throw Exception(
                    Utf8ToCp1251("THTTPTransferData::WriteToFile. XML-блок слишком велик: ") +
                    std::to_string(xml.size()) + Utf8ToCp1251(" байт, допустимо не более ") +
                    std::to_string(MaxXmlLength));

            const std::string header = std::string(SyncProtocol::ProtocolVersionKey) + "=" +
                                       SyncProtocol::ProtocolVersion + "\n" +
                                       SyncProtocol::XmlLengthKey + "=" +
                                       std::to_string(xml.size()) + "\n";
            int64_t total = static_cast<int64_t>(header.size() + xml.size());
            for (const auto &entry : Files)
                total += entry.second.Size;
            if (total > kMaxPosition)
                throw Exception(
                    Utf8ToCp1251("THTTPTransferData::WriteToFile. Пакет слишком велик: ") +
                    std::to_string(total) + Utf8ToCp1251(" байт, допустимо не более ") +
                    std::to_string(kMaxPosition));
            WriteAll(stream, header.data(), static_cast<int64_t>(header.size()));
            WriteAll(stream, xml.data(), static_cast<int64_t>(xml.size()));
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

void THTTPTransferData::ReadFormFile(const std::string &path, TPacketText text) {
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
        throw Exception(
            Utf8ToCp1251("THTTPTransferData::ReadFormFile. Не найден заголовок пакета данных"));
    HeaderLength = static_cast<int32_t>(end + 1);
    ReadHeaderSection(std::string(head, static_cast<std::size_t>(end + 1)));

    // No document of either end comes near MaxXmlLength; a larger length is not a packet, and
    // nothing is sized from it.
    if (XmlLength < 0 || XmlLength > MaxXmlLength)
        throw Exception(
            Utf8ToCp1251("THTTPTransferData::ReadFormFile. Недопустимая длина XML-блока: ") +
            std::to_string(XmlLength));
    DataOffset = HeaderLength + XmlLength;

    const int64_t fileSize = stream.Size();
    const int64_t present = std::clamp<int64_t>(fileSize - HeaderLength, 0, XmlLength);
    XmlBuffer xml(static_cast<std::size_t>(present));
    stream.Seek(HeaderLength, TSeekOrigin::soBeginning);
    xml.Shrink(static_cast<std::size_t>(std::max<int64_t>(stream.Read(xml.Data(), present), 0)));
    LoadXml(Document, xml, text);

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
            if (key == SyncProtocol::ProtocolVersionKey) {
                ProtocolVersion = value;
                haveVersion = true;
            } else if (key == SyncProtocol::XmlLengthKey) {
                if (!ParseDecimal(value, XmlLength))
                    ThrowNotInteger(value);
                haveLength = true;
            }
        }
        if (rest.empty() || lf == std::string::npos)
            break;
        rest.erase(0, lf + 1);
    }
    // Both lines must be there; a repeated line does not stand in for the missing one.
    if (!haveVersion || !haveLength)
        throw Exception(
            Utf8ToCp1251("THTTPTransferData::ReadHeaderSection. Ошибка чтения заголовка пакета"));
}

void THTTPTransferData::LoadFileTable() {
    Files.clear();
    find_nodes_by_name_walker walker(SyncProtocol::FileElement);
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
        const std::string sizeText = element.attribute(SyncProtocol::SizeAttribute).value();
        int32_t size = 0;
        if (!ParseDecimal(sizeText, size))
            ThrowNotInteger(sizeText);
        // A missing or unreadable id keys the file as 0 (ParseDecimal leaves id alone then).
        int32_t id = 0;
        ParseDecimal(element.attribute(SyncProtocol::IdAttribute).value(), id);
        // Sizes that the file does not hold would hand out truncated files later, and a
        // negative one would move the next file backwards: the packet is damaged.
        if (size < 0 || position + size > fileSize || position + size > kMaxPosition)
            throw Exception(Utf8ToCp1251("THTTPTransferData::LoadFileTable. Вложенный файл \"") +
                            element.attribute(SyncProtocol::NameAttribute).value() + "\" (id=" +
                            std::to_string(id) + Utf8ToCp1251(", размер ") + std::to_string(size) +
                            Utf8ToCp1251(", позиция ") + std::to_string(position) +
                            Utf8ToCp1251(") выходит за пределы пакета длиной ") +
                            std::to_string(fileSize) + Utf8ToCp1251(" байт"));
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
