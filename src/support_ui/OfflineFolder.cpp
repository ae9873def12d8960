#include "support_ui/OfflineFolder.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/LogUtils.h"
#include "common/TAppConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr char FolderKey[] = "OfflineFilesFolder";
constexpr bool Plain = false; // in "conf.ini"

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace

QString OfflineFilesFolder() {
    try {
        const QString remembered =
            FromCp1251(TAppConfig::Instance().ReadString(FolderKey, "", Plain));
        if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
            return remembered;
    } catch (const Exception &e) {
        WriteLog(2, std::string("OfflineFilesFolder: ") + e.what());
    }
    return DocumentsFolder();
}

void RememberOfflineFolder(const QString &requestPath) {
    const QString folder = QFileInfo(requestPath).absolutePath();
    try {
        TAppConfig::Instance().WriteString(FolderKey, ToCp1251(folder), Plain);
    } catch (const Exception &e) {
        WriteLog(2, std::string("RememberOfflineFolder: ") + e.what());
    }
}
