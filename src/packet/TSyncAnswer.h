#pragma once

#include "packet/TSyncData.h"

#include <cstdint>
#include <pugixml.hpp>
#include <string>

// The support server's answer to one request. A new object holds the answer skeleton:
//   data version="1.0" from="server"
//     actionResult, errorMessage, sessionId, sessionTimeStamp, userId (all empty), modulesData
// which the server fills and writes (TPacketText::Cp1251Refs). The program reads a received
// answer (ReadFormFile with TPacketText::Cp1251Refs, which replaces the skeleton) with the
// getters.
class TSyncAnswer : public TSyncData {
public:
    TSyncAnswer();

    // Header, as the server fills it (each sets the element's text).
    // "true" (accepted) or "false" (refused; say why with SetErrorMessage).
    void SetActionResult(bool accepted);
    void SetErrorMessage(const std::string &text);
    void SetSessionId(int32_t id);
    // Must repeat the request's sessionTimeStamp exactly.
    void SetSessionTimeStamp(const std::string &text);
    void SetUserId(const std::string &text);

    // Appends <module type="typeName"/> under data/modulesData and returns it.
    pugi::xml_node AddModuleSection(const std::string &typeName);

    // Header, as the program reads it. Each value is the text of the named child of the
    // document's first element, empty when the element or its text is missing.
    bool ActionSucceeded() const; // exactly "true"
    std::string GetErrorMessage() const;
    std::string GetSessionTimeStamp() const;
    std::string GetUserId() const;
    // The sessionId as a signed 32-bit decimal integer; EConvertError for anything else
    // (empty, blanks, hexadecimal, out of range).
    int32_t GetSessionId() const;

    // The "module" sections (children of data/modulesData), in document order; empty when the
    // first element is not "data".
    pugi::xml_object_range<pugi::xml_named_node_iterator> ModuleSections() const;
};
