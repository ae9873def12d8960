#pragma once

#include "common/TFileStream.h"

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The 69-byte key of the transfer packet (the last byte is a blank). Header and XML block are
// scrambled with it, keyed on the absolute file position; attached file data is stored plain.
extern const char TransferKey[];

// How the XML block of a packet is encoded on the wire. The document in memory always holds code
// page 1251; the text form is chosen where the packet is written or read, by the direction:
//   Utf8        UTF-8. The program writes its requests so, and the server reads them so.
//   Cp1251Refs  code page 1251 with every Cyrillic letter as a hexadecimal character reference
//               ("&#x41F;"), every other byte as it stands. The server writes its answers so, and
//               the program reads them so.
enum class TPacketText { Utf8, Cp1251Refs };

// One attached file of a packet.
struct TFileData {
    // Where the file's bytes begin in Stream: 0 for a file being sent, the absolute position
    // inside the packet for a file received.
    int32_t Offset = 0;
    // Number of bytes.
    int32_t Size = 0;
    // Read-only source of the bytes: the attached file itself when sending; a stream on the
    // packet file when receiving (one stream shared by all attachments of a received packet,
    // so a packet with hundreds of attachments does not hold hundreds of descriptors).
    // Readers position it themselves before every read.
    std::shared_ptr<TFileStream> Stream;
};

// Collects every element of a given name, depth first in document order.
class find_nodes_by_name_walker : public pugi::xml_tree_walker {
public:
    explicit find_nodes_by_name_walker(std::string name) : Name(std::move(name)) {}

    bool for_each(pugi::xml_node &node) override;

    std::string Name;
    std::vector<pugi::xml_node> Nodes;
};

// A pugixml writer that appends what it is given to an 8-bit string.
class xml_ansistring_writer : public pugi::xml_writer {
public:
    explicit xml_ansistring_writer(std::string &target) : Target(target) {}

    void write(const void *data, size_t size) override;

    std::string &Target;
};

// The transfer packet: a scrambled two-line header, a scrambled XML block and the plain bytes of
// the attached files. Written once or read once; never reused. Texts (the document included) are
// code page 1251. Failures are Exception (common/Exceptions.h) or one of its subclasses, carrying
// the message text; nothing is logged here, the caller decides. The object stays valid for
// destruction after a failure. Needs no settings and no application folder: every path is given.
class THTTPTransferData {
public:
    THTTPTransferData();
    virtual ~THTTPTransferData();

    THTTPTransferData(const THTTPTransferData &) = delete;
    THTTPTransferData &operator=(const THTTPTransferData &) = delete;

    // Appends <file name="..." path="..."/> to parent when a file exists at path (path only when
    // the directory part is not empty; it keeps its trailing separator). False when there is no
    // such file; nothing is added then.
    bool AddFile(pugi::xml_node parent, const std::string &path);
    // AddFile for the first count paths, in order; returns how many were added.
    template <class... Paths>
    int AddFiles(pugi::xml_node parent, int count, const Paths &...paths) {
        return AddFiles(parent, count, std::vector<std::string>{std::string(paths)...});
    }
    int AddFiles(pugi::xml_node parent, int count, const std::vector<std::string> &paths);
    int AddFiles(pugi::xml_node parent, const std::vector<std::string> &paths) {
        return AddFiles(parent, static_cast<int>(paths.size()), paths);
    }
    // Appends <file name="name"/> to parent, whose bytes are read from source when the packet is
    // written: the file travels under a name of the sender's choosing, and where it lies stays
    // private. False when there is no file at source; nothing is added then. The element is
    // known by its place in memory: leave it in the document until the packet is written.
    bool AttachFile(pugi::xml_node parent, const std::string &source, const std::string &name);

    // Writes the packet to path (created or truncated), the XML block in the given text form. A
    // file of 2 GiB or more, a packet that would reach 2 GiB, or an XML block above
    // MaxXmlLength, is refused before anything wraps; on any failure the half-written file is
    // removed.
    void WriteToFile(const std::string &path, TPacketText text);
    // Numbers the existing attached files 0, 1, ... in document order, opens them and gives
    // their elements size, offset and id.
    void PrepareFileTable();

    // Reads header, document and file table of the packet at path, the XML block taken in the
    // given text form. Nothing is extracted until SaveFile asks. An "XML-Length" above
    // MaxXmlLength, and an XML block that does not parse whole, are refused (Exception): a
    // partial document is never read as a packet.
    void ReadFormFile(const std::string &path, TPacketText text);
    // Parses the header lines (ProtocolVersion, XmlLength).
    void ReadHeaderSection(const std::string &text);
    // Locates the attachments of a received document, starting at DataOffset.
    void LoadFileTable();

    // Copies the attachment with this id to destination (created or truncated); nothing when
    // the id is not in Files.
    void SaveFile(int32_t id, const std::string &destination);

    // The largest XML block either end writes or reads: 16 MiB. Documents hold headers, module
    // sections and contact data (kilobytes); files travel as attachments.
    static constexpr int32_t MaxXmlLength = 16 * 1024 * 1024;

    pugi::xml_document Document;
    std::map<int32_t, TFileData> Files;
    std::string ProtocolVersion;
    int32_t DataOffset = 0;
    int32_t HeaderLength = 0;
    int32_t XmlLength = 0;
    std::string FileName;

private:
    // The file an element's bytes come from: its AttachFile source, else path + name.
    std::string SourceOf(const pugi::xml_node &element) const;

    // AttachFile's sources, by element.
    std::map<const void *, std::string> sources_;
};
