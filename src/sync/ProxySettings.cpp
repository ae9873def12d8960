#include "sync/ProxySettings.h"

#include "common/TAppConfig.h"

std::unique_ptr<TProxyParameters> GetProxyParameters() {
    TAppConfig &config = TAppConfig::Instance();
    if (!config.ReadBool("ProxyEnabled", false, true))
        return nullptr;
    auto parameters = std::make_unique<TProxyParameters>();
    parameters->Host = config.ReadString("ProxyHost", "", true);
    parameters->Port = config.ReadInteger("ProxyPort", 0, true);
    parameters->User = config.ReadString("ProxyUser", "", true);
    parameters->Password = config.ReadString("ProxyPassword", "", true);
    parameters->UseAuth = config.ReadBool("ProxyUseAuth", false, true);
    return parameters;
}
