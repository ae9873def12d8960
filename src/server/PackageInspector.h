#pragma once

#include <QString>

#include <string>

namespace velmora::server {

// What a package's "mess.dat" says, and that the installer will accept the package at all.
struct PackageControl {
    int updateTime = 1;
    // Code page 1251 bytes, as the installer compares them with "ApplicationVersion".
    std::string fromVersion;
    std::string toVersion;
};

// Checks an update package the way the installer will meet it: an archive it unpacks (its
// limits on entries and size, no entry outside its folder), "mess.dat" and "todo.bat" at the top,
// a control file it understands, a program that may install it (UpdateTime 0, 1 or 2), two
// versions that a setting can hold. ServerError with the reason otherwise.
PackageControl InspectPackage(const QString &zipPath);

} // namespace velmora::server
