#include "server/PackageInspector.h"

#include "server/ServerError.h"

#include "common/Cp1251.h"
#include "common/TParamMap.h"
#include "common/Unzip.h"
#include "common/UpdateControl.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace velmora::server {

namespace {

[[noreturn]] void Fail(const QString &message) {
    throw ServerError(message.toStdString());
}

// The entry that unpacks to `name` at the top of the working folder ("./mess.dat" does too); the
// last one wins, as it overwrites the others when unpacked.
std::optional<std::string> TopLevelEntry(const TZipListing &listing, const QString &name) {
    std::optional<std::string> found;
    for (const std::string &entry : listing.Names)
        if (QDir::cleanPath(FromCp1251(entry)) == name)
            found = entry;
    return found;
}

void CheckVersion(const char *element, const std::string &version) {
    const QString text = FromCp1251(version);
    if (text.isEmpty())
        Fail(QStringLiteral("mess.dat gives no %1").arg(QLatin1String(element)));
    // The installer stores UpdateToVer as a setting and compares UpdateFromVer with one; a line
    // break can be in neither, and blanks around a version are a typing error that no
    // installation would ever match.
    if (!IsWritableParam("ApplicationVersion", version) || text.trimmed() != text)
        Fail(QStringLiteral("%1 '%2' holds a line break or blanks around the version")
                 .arg(QLatin1String(element), text));
}

} // namespace

PackageControl InspectPackage(const QString &zipPath) {
    const std::string archive = ToCp1251(zipPath);
    if (!QFile::exists(zipPath))
        Fail(QStringLiteral("%1 does not exist").arg(zipPath));
    const std::optional<TZipListing> listing = ListZip(archive);
    if (!listing)
        Fail(QStringLiteral("%1 is not an archive the installer unpacks: unreadable, more than %2 "
                            "entries, more than %3 MiB unpacked, or an entry outside its folder")
                 .arg(zipPath)
                 .arg(kUnzipMaxEntries)
                 .arg(kUnzipMaxBytes >> 20));
    const std::optional<std::string> messDat = TopLevelEntry(*listing, QStringLiteral("mess.dat"));
    if (!messDat)
        Fail(QStringLiteral("%1 has no mess.dat at its top level").arg(zipPath));
    if (!TopLevelEntry(*listing, QStringLiteral("todo.bat")))
        Fail(QStringLiteral("%1 has no todo.bat at its top level").arg(zipPath));
    const std::optional<std::string> text =
        ReadZipEntry(archive, *messDat, kUpdateControlFileLimit);
    if (!text)
        Fail(QStringLiteral("mess.dat of %1 cannot be read or is larger than %2 bytes")
                 .arg(zipPath)
                 .arg(kUpdateControlFileLimit));
    const std::optional<TUpdateControl> control = ParseUpdateControl(*text);
    if (!control)
        Fail(QStringLiteral("mess.dat of %1 is not a control file: expected an <update> element "
                            "with UpdateTime (a number), UpdateFromVer and UpdateToVer")
                 .arg(zipPath));
    if (control->UpdateTime < 0 || control->UpdateTime > 2)
        Fail(QStringLiteral("UpdateTime %1 lets neither program install the package (0: the "
                            "launcher, 1: either, 2: the main program)")
                 .arg(control->UpdateTime));
    CheckVersion("UpdateFromVer", control->UpdateFromVer);
    CheckVersion("UpdateToVer", control->UpdateToVer);
    return {control->UpdateTime, control->UpdateFromVer, control->UpdateToVer};
}

} // namespace velmora::server
