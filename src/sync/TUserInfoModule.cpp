#include "sync/TUserInfoModule.h"

#include "common/TAppConfig.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

bool TUserInfoModule::IsActive() {
    TAppConfig &config = TAppConfig::Instance();
    return config.ReadBool("UserInfoEntered", false, true) &&
           !config.ReadBool("UserInfoSended", false, true);
}

void TUserInfoModule::FillRequest(pugi::xml_node section, TSyncRequest &) {
    TAppConfig &config = TAppConfig::Instance();
    pugi::xml_node info = section.append_child(SyncProtocol::UserInfoElement);
    // A field the user left empty travels as "0", and stays empty in the settings: read with a
    // default, the settings would store that default, and the contact form would show it.
    for (const char *key : ContactKeys) {
        const std::string value = config.ReadString(key, "", true);
        TSyncData::AppendChildText(info, key, value.empty() ? "0" : value);
    }
}

void TUserInfoModule::ProcessResponse(pugi::xml_node section, TSyncAnswer &) {
    if (TSyncData::ChildText(section, SyncProtocol::ActionResultElement) == SyncProtocol::True)
        TAppConfig::Instance().WriteBool("UserInfoSended", true, true);
}
