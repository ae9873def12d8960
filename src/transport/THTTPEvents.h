#pragma once

// The result events of the HTTP worker. TNetworkErrorEvent ("1002", Code and Message) is
// shared with the sync manager and lives with the other event classes in common/TFEvent.h.
#include "common/TFEvent.h"

#include <string>

// "0": the post completed; the answer is in FileName.
class THTTPDataEvent : public TFEvent {
public:
    explicit THTTPDataEvent(std::string fileName)
        : TFEvent(evData), FileName(std::move(fileName)) {}

    std::string FileName; // code page 1251
};
