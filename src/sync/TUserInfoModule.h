#pragma once

#include "packet/SyncProtocol.h"
#include "sync/TSyncModule.h"

#include <array>

// Sends the contact data the user entered until the server has accepted them; an empty field is
// sent as "0". All it remembers
// lives in "sini.dat": "UserInfoEntered", "UserInfoSended" and the twelve contact keys.
class TUserInfoModule : public TSyncModule {
public:
    // The contact keys, in the order of the request's "userInfo" children: each is stored under
    // the name of its element.
    static constexpr const std::array<const char *, 12> &ContactKeys =
        SyncProtocol::ContactElements;

    bool IsActive() override;
    void FillRequest(pugi::xml_node section, TSyncRequest &request) override;
    void ProcessResponse(pugi::xml_node section, TSyncAnswer &answer) override;
    std::string GetName() override { return SyncProtocol::UserInfoModule; }
};
