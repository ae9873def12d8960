#include "server/ServerContext.h"

namespace velmora::server {

ServerContext::ServerContext(const ServerConfig &config)
    : config_(config), database_(DatabaseAddress::Parse(config.DatabaseUrl())),
      files_(config.FilesFolder()),
      packages_(database_, files_, config.maxPackageBytes, config.SigningKeyFile()),
      exchanges_(database_), staff_(database_) {}

} // namespace velmora::server
