#include "sync/TApplicationUpdateModule.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/TAppConfig.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <utility>
#include <vector>

void TApplicationUpdateModule::FillRequest(pugi::xml_node section, TSyncRequest &) {
    TSyncData::AppendChildText(section, SyncProtocol::VersionElement,
                               TAppConfig::Instance().ReadString("ApplicationVersion", "0", false));
}

bool TApplicationUpdateModule::IsSafeFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

void TApplicationUpdateModule::Store(TSyncAnswer &answer, int32_t id, const std::string &target) {
    // The installer takes every "*.zip" in the folder and retries a broken one at every start,
    // holding back all packages after it; so a package is written under a name it ignores and
    // gets its own name only when it is complete. A failed write leaves nothing behind.
    const std::string part = target + ".part";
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
        for (const pugi::xml_node file : section.children(SyncProtocol::FileElement)) {
            std::string name = file.attribute(SyncProtocol::NameAttribute).value();
            if (!IsSafeFileName(name))
                throw Exception(Utf8ToCp1251("Недопустимое имя файла обновления \"") + name +
                                Utf8ToCp1251("\", обновления не сохранены"));
            files.emplace_back(TSyncData::FileId(file), std::move(name));
        }
        const std::string folder = TAppConfig::Instance().AppPath + "updates" +
                                   static_cast<char>(QDir::separator().toLatin1());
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
