#pragma once

#include <QStringList>

#include <iosfwd>

namespace velmora::server {

// velmora-server [--config FILE] [--data DIR] [--database URL] COMMAND [ARGS]
// The arguments as QCoreApplication::arguments() gives them (the program first). Messages are
// English; the exit status is 0 on success, 1 when the command failed, 2 for a wrong command
// line.
// `in` gives add-staff its password when it is no terminal.
int RunCommandLine(const QStringList &arguments, std::ostream &out, std::ostream &err);
int RunCommandLine(const QStringList &arguments, std::ostream &out, std::ostream &err,
                   std::istream &in);
int RunCommandLine(const QStringList &arguments);

} // namespace velmora::server
