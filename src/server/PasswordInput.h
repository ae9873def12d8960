#pragma once

#include <QString>

#include <iosfwd>
#include <optional>

namespace velmora::server {

// A password for a staff account: asked on the terminal with echo off (twice, so that a typing
// error does not lock anyone out), or read as one line from `in` when that is no terminal (a
// script piping it). Nothing when none was given; ServerError when the two typed differ.
std::optional<QString> ReadPassword(std::istream &in, std::ostream &prompt, bool terminal,
                                    const QString &account);

// Whether standard input is a terminal.
bool StandardInputIsTerminal();

} // namespace velmora::server
