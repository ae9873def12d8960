#pragma once

#include "transport/THTTPTransferData.h"

#include <cstdint>
#include <pugixml.hpp>
#include <string>

// The XML document of one exchange with the support server, in both directions. A new object
// holds the request skeleton that the sync manager and the modules fill; an answer replaces it
// through ReadFormFile and is then read with the accessors below. All texts are code page 1251.
class TSyncData : public THTTPTransferData {
public:
    TSyncData();

    // Append a text node to the header element of the request.
    void SetAppName(const std::string &text);
    void SetUserId(const std::string &text);
    void SetSessionTimeStamp(const std::string &text);
    void SetLastSuccessSessionId(int32_t id);

    // A new section under data/modulesData, named after the module type and carrying it in the
    // attribute "type". An existing "module" section of that type is removed first.
    pugi::xml_node AddModuleSection(const std::string &typeName);

    // Answer header. Each value is the text of the named child of the document's first element,
    // empty when the element or its text is missing.
    bool ActionSucceeded() const; // exactly "true"
    std::string GetErrorMessage() const;
    std::string GetSessionTimeStamp() const;
    std::string GetUserId() const;
    // The sessionId as a signed 32-bit decimal integer; EConvertError for anything else
    // (empty, blanks, hexadecimal, out of range).
    int32_t GetSessionId() const;

    // The answer's "module" sections (children of data/modulesData), in document order; empty
    // when the first element is not "data".
    pugi::xml_object_range<pugi::xml_named_node_iterator> ModuleSections() const;

    // The "id" of a "file" element as the packet's file table keys it: 0 when missing or not a
    // decimal integer.
    static int32_t FileId(const pugi::xml_node &file);

    // The text of the child element of that name (first text or CDATA child), empty when missing.
    static std::string ChildText(const pugi::xml_node &parent, const char *name);

private:
    std::string HeaderText(const char *name) const;
    void AppendText(const char *element, const std::string &text);
};
