#include "sync/TUserInfoModule.h"

#include "common/TAppConfig.h"
#include "sync/TSyncData.h"

const std::array<const char *, 12> TUserInfoModule::ContactKeys = {
    "lpuName",        "pluDepartment", "country",   "region", "city",  "street",
    "buildingNumber", "building",      "telephone", "fax",    "eMail", "contactPerson"};

bool TUserInfoModule::IsActive() {
    TAppConfig &config = TAppConfig::Instance();
    return config.ReadBool("UserInfoEntered", false, true) &&
           !config.ReadBool("UserInfoSended", false, true);
}

void TUserInfoModule::FillRequest(pugi::xml_node section, TSyncData &) {
    TAppConfig &config = TAppConfig::Instance();
    pugi::xml_node info = section.append_child("userInfo");
    for (const char *key : ContactKeys)
        info.append_child(key)
            .append_child(pugi::node_pcdata)
            .set_value(config.ReadString(key, "0", true).c_str());
}

void TUserInfoModule::ProcessResponse(pugi::xml_node section, TSyncData &) {
    if (TSyncData::ChildText(section, "actionResult") == "true")
        TAppConfig::Instance().WriteBool("UserInfoSended", true, true);
}
