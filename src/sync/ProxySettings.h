#pragma once

#include "transport/TProxyParameters.h"

#include <memory>

// The proxy settings of "sini.dat": none when "ProxyEnabled" is false, otherwise the five
// values read in the order "ProxyHost", "ProxyPort", "ProxyUser", "ProxyPassword",
// "ProxyUseAuth". A stored value that does not convert raises EConvertError.
std::unique_ptr<TProxyParameters> GetProxyParameters();
