#pragma once

#include "sync/TSyncModule.h"

#include <array>

// Sends the contact data the user entered until the server has accepted them. All it remembers
// lives in "sini.dat": "UserInfoEntered", "UserInfoSended" and the twelve contact keys.
class TUserInfoModule : public TSyncModule {
public:
    // The contact keys, in the order of the request's "userInfo" children.
    static const std::array<const char *, 12> ContactKeys;

    bool IsActive() override;
    void FillRequest(pugi::xml_node section, TSyncData &request) override;
    void ProcessResponse(pugi::xml_node section, TSyncData &answer) override;
    std::string GetName() override { return "UserInfoModule"; }
};
