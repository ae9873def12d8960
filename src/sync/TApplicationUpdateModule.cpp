#include "sync/TApplicationUpdateModule.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/OutsideText.h"
#include "common/TAppConfig.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A package while it is being written: the installer takes no notice of it.
const char kPartSuffix[] = ".part";

} // namespace

void TApplicationUpdateModule::FillRequest(pugi::xml_node section, TSyncRequest &) {
    TSyncData::AppendChildText(section, SyncProtocol::VersionElement,
                               TAppConfig::Instance().ReadString("ApplicationVersion", "0", false));
}

bool TApplicationUpdateModule::IsSafeFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

bool TApplicationUpdateModule::IsPackageName(const std::string &name) {
    const auto endsWith = [&name](std::string_view suffix) {
        return name.size() > suffix.size() &&
               std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    if (name.size() > kMaxPackageName || !(endsWith(".zip") || endsWith(".zip.sig")))
        return false;
    // Letters (Latin and Cyrillic of the code page), digits, blanks and "._-"; it starts with a
    // letter or a digit.
    const auto allowed = [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c >= 0xC0 || c == 0xA8 || c == 0xB8 || c == ' ' || c == '.' || c == '_' || c == '-';
    };
    if (!std::all_of(name.begin(), name.end(), [&](char c) { return allowed(c); }) ||
        name[0] == ' ' || name[0] == '.' || name[0] == '-')
        return false;
    // The device names of the reference platform stay devices whatever their extension.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static const std::set<std::string> devices = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    return devices.count(base) == 0;
}

std::string TApplicationUpdateModule::UpdatesFolder() {
    return TAppConfig::Instance().AppPath + "updates" +
           static_cast<char>(QDir::separator().toLatin1());
}

void TApplicationUpdateModule::RemoveLeftovers() {
    const QDir folder(FromCp1251(UpdatesFolder()));
    for (const QString &name :
         folder.entryList({QStringLiteral("*") + kPartSuffix}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

void TApplicationUpdateModule::Store(TSyncAnswer &answer, int32_t id, const std::string &target) {
    // The installer takes every "*.zip" in the folder and retries a broken one at every start,
    // holding back all packages after it; so a package is written under a name it ignores and
    // gets its own name only when it is complete. A failed write leaves nothing behind.
    const std::string part = target + kPartSuffix;
    QFile::remove(FromCp1251(part));
    try {
        answer.SaveFile(id, part);
        if (QFile::exists(FromCp1251(part))) { // nothing is written for an id the packet lacks
            QFile::remove(FromCp1251(target));
            if (!QFile::rename(FromCp1251(part), FromCp1251(target)))
                throw EFCreateError("Cannot create file \"" + target + "\"");
        }
    } catch (...) {
        QFile::remove(FromCp1251(part));
        throw;
    }
}

void TApplicationUpdateModule::ProcessResponse(pugi::xml_node section, TSyncAnswer &answer) {
    const std::string result = TSyncData::ChildText(section, SyncProtocol::ActionResultElement);
    if (result == SyncProtocol::HasUpdates) {
        // Names come from the server and become paths: check every one before writing any, so
        // a bad section leaves nothing half stored.
        std::vector<std::pair<int, std::string>> files;
        std::vector<std::string> refused;
        for (const pugi::xml_node file : section.children(SyncProtocol::FileElement)) {
            std::string name = file.attribute(SyncProtocol::NameAttribute).value();
            if (!IsSafeFileName(name))
                throw Exception(Utf8ToCp1251("Недопустимое имя файла обновления \"") + name +
                                Utf8ToCp1251("\", обновления не сохранены"));
            // Only packages (and their signatures) go into "updates/"; anything else is left
            // out, and said so, while the packages of the section are stored.
            if (!IsPackageName(name))
                refused.push_back(std::move(name));
            else
                files.emplace_back(TSyncData::FileId(file), std::move(name));
        }
        for (const std::string &name : refused)
            DispatchEvent(
                new TErrorEvent(evError, 0,
                                Utf8ToCp1251("Файл \"") + ShortForDisplay(name) +
                                    Utf8ToCp1251("\" не сохранен: это не пакет обновления")));
        const std::string folder = UpdatesFolder();
        if (!QDir().mkpath(FromCp1251(folder)))
            throw EFCreateError("Cannot create " + folder);
        int32_t count = 0;
        for (const auto &[id, name] : files) {
            Store(answer, id, folder + name);
            ++count;
        }
        DispatchEvent(new TAppUpdateEvent(evData, count));
    } else if (result != SyncProtocol::NoUpdatesNeeded) {
        DispatchEvent(new TErrorEvent(
            evError, 0, TSyncData::ChildText(section, SyncProtocol::ErrorMessageElement)));
    }
}
