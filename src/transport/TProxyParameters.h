#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Proxy for an online exchange (texts in code page 1251).
struct TProxyParameters {
    std::string Host;
    int32_t Port = 0;
    bool UseAuth = false;
    std::string Password;
    std::string User;
};

// The proxy settings of "sini.dat": none when "ProxyEnabled" is false, otherwise the five
// values read in the order "ProxyHost", "ProxyPort", "ProxyUser", "ProxyPassword",
// "ProxyUseAuth". A stored value that does not convert raises EConvertError.
std::unique_ptr<TProxyParameters> GetProxyParameters();
