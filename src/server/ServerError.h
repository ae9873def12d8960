#pragma once

#include <stdexcept>
#include <string>

namespace velmora::server {

// A failure of the server: what() is an English sentence in UTF-8 for the operator (command line,
// server log). The exchange never shows it to a client; it answers with its own Russian text.
class ServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace velmora::server
