#include "sync/TApplicationUpdateModule.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/TAppConfig.h"
#include "sync/TSyncData.h"

#include <QDir>
#include <QString>
#include <utility>
#include <vector>

void TApplicationUpdateModule::FillRequest(pugi::xml_node section, TSyncData &) {
    section.append_child("version")
        .append_child(pugi::node_pcdata)
        .set_value(TAppConfig::Instance().ReadString("ApplicationVersion", "0", false).c_str());
}

bool TApplicationUpdateModule::IsSafeFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

void TApplicationUpdateModule::ProcessResponse(pugi::xml_node section, TSyncData &answer) {
    const std::string result = TSyncData::ChildText(section, "actionResult");
    if (result == "hasUpdates") {
        // Names come from the server and become paths: check every one before writing any, so
        // a bad section leaves nothing half stored.
        std::vector<std::pair<int, std::string>> files;
        for (const pugi::xml_node file : section.children("file")) {
            std::string name = file.attribute("name").value();
            if (!IsSafeFileName(name))
                throw Exception(
                    ToCp1251(QString::fromUtf8("Недопустимое имя файла обновления \"")) + name +
                    ToCp1251(QString::fromUtf8("\", обновления не сохранены")));
            files.emplace_back(TSyncData::FileId(file), std::move(name));
        }
        const std::string folder = TAppConfig::Instance().AppPath + "updates" +
                                   static_cast<char>(QDir::separator().toLatin1());
        if (!QDir().mkpath(FromCp1251(folder)))
            throw EFCreateError("Cannot create " + folder);
        int32_t count = 0;
        for (const auto &[id, name] : files) {
            answer.SaveFile(id, folder + name);
            ++count;
        }
        DispatchEvent(new TAppUpdateEvent(evData, count));
    } else if (result != "noUpdatesNeeded") {
        DispatchEvent(new TErrorEvent(evError, 0, TSyncData::ChildText(section, "errorMessage")));
    }
}
