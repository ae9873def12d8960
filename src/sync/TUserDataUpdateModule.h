#pragma once

#include "sync/TSyncModule.h"

// Data reception: takes part in the protocol by its type name only.
class TUserDataUpdateModule : public TSyncModule {
public:
    bool IsActive() override { return false; }
    void FillRequest(pugi::xml_node, TSyncData &) override {}
    void ProcessResponse(pugi::xml_node, TSyncData &) override {}
    std::string GetName() override { return "DataReceiveModule"; }
};
