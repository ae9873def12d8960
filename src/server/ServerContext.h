#pragma once

#include "server/Database.h"
#include "server/ExchangeStore.h"
#include "server/FileStore.h"
#include "server/PackageCatalog.h"
#include "server/ServerConfig.h"
#include "server/StaffQueries.h"

namespace velmora::server {

// Everything a command works on, opened from the configuration: the database (migrated), the
// files folder, and the pieces built on them. ServerError when either cannot be opened.
class ServerContext {
public:
    explicit ServerContext(const ServerConfig &config);

    const ServerConfig &Config() const { return config_; }
    Database &Db() { return database_; }
    FileStore &Files() { return files_; }
    PackageCatalog &Packages() { return packages_; }
    ExchangeStore &Exchanges() { return exchanges_; }
    StaffQueries &Staff() { return staff_; }

private:
    ServerConfig config_;
    Database database_;
    FileStore files_;
    PackageCatalog packages_;
    ExchangeStore exchanges_;
    StaffQueries staff_;
};

} // namespace velmora::server
