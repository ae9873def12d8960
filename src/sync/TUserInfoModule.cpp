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
    for (const char *key : ContactKeys)
        TSyncData::AppendChildText(info, key, config.ReadString(key, "0", true));
}

void TUserInfoModule::ProcessResponse(pugi::xml_node section, TSyncAnswer &) {
    if (TSyncData::ChildText(section, SyncProtocol::ActionResultElement) == SyncProtocol::True)
        TAppConfig::Instance().WriteBool("UserInfoSended", true, true);
}
