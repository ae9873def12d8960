#include "updater/TUpdater.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/FileUtils.h"
#include "common/LogUtils.h"
#include "common/PackageSignature.h"
#include "common/ProcessUtils.h"
#include "common/TAppConfig.h"
#include "common/TParamMap.h"
#include "common/TimeUtils.h"
#include "common/Unzip.h"
#include "common/UpdateControl.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>

#include <optional>

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string Cp1251(const char16_t *text) {
    return ToCp1251(QString::fromUtf16(text));
}

// Removes the working folder however the installation ends, an exception included, so no
// unpacked package is left lying in "temp/".
class TWorkFolder {
public:
    explicit TWorkFolder(std::string path) : Path(std::move(path)) {
        // A folder of the same name can only be a leftover (same second, or an interrupted run);
        // its files must not mix with this package's.
        DeleteDirectory(Path);
    }
    ~TWorkFolder() { DeleteDirectory(Path); }
    TWorkFolder(const TWorkFolder &) = delete;
    TWorkFolder &operator=(const TWorkFolder &) = delete;

    const std::string Path;
};

} // namespace

TUpdater::TUpdater(bool launcherMode) : LauncherMode(launcherMode) {}

void TUpdater::Run() {
    TAppConfig &config = TAppConfig::Instance();
    for (const std::string &package : FindFiles(config.AppPath + "updates" + kSeparator, "*.zip")) {
        if (!InstallPackage(package))
            break;
    }
}

bool TUpdater::InstallPackage(const std::string &package) {
    current_ = package;
    const auto forget = qScopeGuard([this] { current_.clear(); });
    TAppConfig &config = TAppConfig::Instance();
    WriteLog(1, Cp1251(u"Инициализируем процесс обновления приложения"));

    std::optional<TWorkFolder> work;
    // The code a failure in the current step is reported with. Whatever goes wrong, a file that
    // cannot be written or memory that runs out included, ends on the installer's own failure
    // path: logged, dispatched, the working folder gone, the package kept.
    int step = 0;
    try {
        work.emplace(config.TempPath + std::to_string(UnixTimeNow()));
        if (!Unzip(package, work->Path, " -o "))
            return ReportError(0, package, work->Path);

        // A control file that is missing, unreadable, larger than any real one or cannot be
        // understood leaves the package unjudgeable; all of these are the same integrity error.
        // So is a version text that could not be stored as a setting.
        step = 1;
        std::optional<TUpdateControl> control;
        try {
            control = ParseUpdateControl(
                ReadTextFile(work->Path + kSeparator + "mess.dat", kUpdateControlFileLimit));
        } catch (const Exception &) {
            control.reset();
        }
        if (!control || !IsWritableParam("ApplicationVersion", control->UpdateToVer))
            return ReportError(1, package, work->Path);

        if (!UpdateTimeAllows(control->UpdateTime, LauncherMode)) {
            DeleteDirectory(work->Path);
            return false;
        }

        step = 2;
        const std::string current = config.ReadString("ApplicationVersion", "0", false);
        if (control->UpdateFromVer != current)
            return ReportError(2, package, work->Path);

        // "<work>/todo.bat"  "<app dir>/" "<work>/": the script gets the application directory
        // and the unpacked package, each ending with a separator; it runs in our current
        // directory.
        step = 3;
        const std::string commandLine = "\"" + work->Path + kSeparator + "todo.bat\"  \"" +
                                        config.AppPath + "\" \"" + work->Path + kSeparator + "\"";
        if (!RunAndCapture(commandLine, config.AppPath + "update.log"))
            return ReportError(3, package, work->Path);

        config.WriteString("ApplicationVersion", control->UpdateToVer, false);
        config.WriteString("LastAppUpdateTime", DateTimeToStr(QDateTime::currentDateTime()), true);
        QFile::remove(FromCp1251(package));
        // The package's signature, when the server sent one, has served its purpose too.
        QFile::remove(FromCp1251(package + kSignatureSuffix));
        WriteLog(1, Cp1251(u"Программа обновлена с ") + control->UpdateFromVer + Cp1251(u" до ") +
                        control->UpdateToVer);
        DeleteDirectory(work->Path);
        ++installed_;
        return true;
    } catch (const std::exception &e) {
        // The cause goes to the log as well; with memory short even that may fail.
        try {
            WriteLog(2, e.what());
        } catch (...) {
        }
    } catch (...) {
    }
    // Outside the handler, so whatever the failed step held is released by now.
    return ReportError(step, package, work ? work->Path : std::string());
}

bool TUpdater::ReportError(int code, const std::string &package, const std::string &workFolder) {
    std::string message;
    switch (code) {
    case 0:
        message = Cp1251(u"Ошибка распаковки пакета");
        break;
    case 1:
        message = Cp1251(u"Ошибка целостности файла обновления ") + package + "/mess.dat";
        break;
    case 2:
        message = Cp1251(u"Невозможно обновить программу из-за несовпадения версий");
        break;
    default:
        message = Cp1251(u"Ошибка выполнения обновления");
        break;
    }
    if (!workFolder.empty())
        DeleteDirectory(workFolder);
    WriteLog(2, message);
    DispatchEvent(new TErrorEvent(evError, code, message));
    return false;
}
