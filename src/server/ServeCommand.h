#pragma once

#include "server/ServerConfig.h"

#include <iosfwd>

namespace velmora::server {

// velmora-server serve: opens the database and the files folder, listens, prints where clients
// find the exchange and the web form, and serves until SIGTERM or SIGINT, after which the
// exchanges running then are finished. Returns the exit status; ServerError when it cannot start.
int RunServe(const ServerConfig &config, std::ostream &out);

} // namespace velmora::server
