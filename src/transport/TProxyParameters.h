#pragma once

#include <cstdint>
#include <string>

// Proxy for an online exchange (texts in code page 1251). Where the values come from is the
// caller's business (the program reads them from its settings, sync/ProxySettings.h).
struct TProxyParameters {
    std::string Host;
    int32_t Port = 0;
    bool UseAuth = false;
    std::string Password;
    std::string User;
};
