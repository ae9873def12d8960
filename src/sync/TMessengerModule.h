#pragma once

#include "packet/SyncProtocol.h"
#include "sync/TSyncModule.h"

// Messages for the user: the server knows the type, the program sends and handles nothing yet.
class TMessengerModule : public TSyncModule {
public:
    bool IsActive() override { return false; }
    void FillRequest(pugi::xml_node, TSyncRequest &) override {}
    void ProcessResponse(pugi::xml_node, TSyncAnswer &) override {}
    std::string GetName() override { return SyncProtocol::MessengerModule; }
};
