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

// The transfer packet: a scrambled two-line header, a scrambled XML block and the
// plain bytes of the attached files. Written once or read once; never reused. Texts (the
// document included) are code page 1251. Failures are Exception (common/Exceptions.h) or one
// of its subclasses, carrying the message text; the object stays valid for destruction.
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

    // Writes the packet to path (created or truncated). A file of 2 GiB or more, or a packet
    // that would reach 2 GiB, is refused before anything wraps; on any failure the half-written
    // file is removed.
    void WriteToFile(const std::string &path);
    // Numbers the existing attached files 0, 1, ... in document order, opens them and gives
    // their elements size, offset and id.
    void PrepareFileTable();

    // Reads header, document and file table of the packet at path. Nothing is extracted until
    // SaveFile asks.
    void ReadFormFile(const std::string &path);
    // Parses the header lines (ProtocolVersion, XmlLength).
    void ReadHeaderSection(const std::string &text);
    // Locates the attachments of a received document, starting at DataOffset.
    void LoadFileTable();

    // Copies the attachment with this id to destination (created or truncated); nothing when
    // the id is not in Files.
    void SaveFile(int32_t id, const std::string &destination);

    pugi::xml_document Document;
    std::map<int32_t, TFileData> Files;
    std::string ProtocolVersion;
    int32_t DataOffset = 0;
    int32_t HeaderLength = 0;
    int32_t XmlLength = 0;
    std::string FileName;
};
