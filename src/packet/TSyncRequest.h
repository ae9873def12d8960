#pragma once

#include "packet/TSyncData.h"

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

// The program's request to the support server. A new object holds the request skeleton:
//   data version="1.0" from="client"
//     appName, userId, sessionId, lastSuccessSessionId, sessionTimeStamp (all empty), modulesData
// which the program fills and writes (TPacketText::Utf8). The server reads a received request
// (ReadFormFile with TPacketText::Utf8, which replaces the skeleton) with the getters.
class TSyncRequest : public TSyncData {
public:
    TSyncRequest();

    // Header, as the program fills it (each sets the element's text).
    void SetAppName(const std::string &text);
    void SetUserId(const std::string &text);
    void SetSessionTimeStamp(const std::string &text);
    void SetLastSuccessSessionId(int32_t id);

    // A new section under data/modulesData, named after the module type and carrying it in the
    // attribute "type". An existing "module" section of that type is removed first.
    pugi::xml_node AddModuleSection(const std::string &typeName);

    // Header, as the server reads it (the text of the element, empty when missing).
    std::string GetAppName() const;
    std::string GetUserId() const;
    std::string GetSessionTimeStamp() const;
    // lastSuccessSessionId as a signed 32-bit decimal integer; EConvertError for anything else.
    int32_t GetLastSuccessSessionId() const;

    // The sections: every element under data/modulesData, in document order; none when the first
    // element is not "data".
    std::vector<pugi::xml_node> ModuleSections() const;
    // The first section whose "type" is typeName, or a null node.
    pugi::xml_node FindModuleSection(const std::string &typeName) const;
};
