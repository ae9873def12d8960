#pragma once

#include "packet/THTTPTransferData.h"

#include <cstdint>
#include <pugixml.hpp>
#include <string>

// The XML document of one exchange with the support server, in a transfer packet: the program's
// request (TSyncRequest) or the server's answer (TSyncAnswer). Both are a root "data" with header
// elements and the module sections under "modulesData" (names in packet/SyncProtocol.h). This
// base holds what reading and writing either takes. All texts are code page 1251.
class TSyncData : public THTTPTransferData {
public:
    // The text of the named header element: the named child of the document's first element (its
    // first text or CDATA child), empty when the element or its text is missing.
    std::string HeaderText(const char *name) const;
    // The header element's text as a signed 32-bit decimal integer; EConvertError for anything
    // else (empty, blanks, hexadecimal, out of range).
    int32_t HeaderInteger(const char *name) const;

    // The text of the child element of that name (first text or CDATA child), empty when missing.
    static std::string ChildText(const pugi::xml_node &parent, const char *name);
    // Appends <name>text</name> to parent and returns the new element.
    static pugi::xml_node AppendChildText(pugi::xml_node parent, const char *name,
                                          const std::string &text);
    // The "id" of a "file" element as the packet's file table keys it: 0 when missing or not a
    // decimal integer.
    static int32_t FileId(const pugi::xml_node &file);

    // Whether text may identify an installation (the header's "userId"): 1 to MaxUserIdLength
    // digits and Latin letters. The program stores it and sends it back in every request, so
    // nothing that could break a settings file or the next request's XML is taken.
    static constexpr std::size_t MaxUserIdLength = 64;
    static bool IsUserId(const std::string &text);

protected:
    // A document parsed from the skeleton text (blanks between its tags are dropped).
    explicit TSyncData(const char *skeleton);

    // Sets the text of the header element of that name under the root "data".
    void SetHeaderText(const char *name, const std::string &text);
    // data/modulesData, or a null node when the first element is not "data".
    pugi::xml_node ModulesData() const;
};
