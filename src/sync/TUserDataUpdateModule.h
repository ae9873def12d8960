#pragma once

#include "packet/SyncProtocol.h"
#include "sync/TSyncModule.h"

// Data reception: takes part in the protocol by its type name only.
class TUserDataUpdateModule : public TSyncModule {
public:
    bool IsActive() override { return false; }
    void FillRequest(pugi::xml_node, TSyncRequest &) override {}
    void ProcessResponse(pugi::xml_node, TSyncAnswer &) override {}
    std::string GetName() override { return SyncProtocol::DataReceiveModule; }
};
