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
#include "updater/UpdateKey.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>
#include <utility>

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

std::string TUpdater::RefusedText() {
    return Cp1251(u"Обновление отклонено: подпись не подтверждена");
}

bool TUpdater::Verifies() {
    return BuiltInUpdateKey().has_value();
}

void TUpdater::LogIfNotVerifying() {
    if (!Verifies())
        WriteLog(1, Cp1251(u"Обновления устанавливаются без проверки подписи: в программу не "
                           u"встроен открытый ключ поставщика"));
}

std::string TUpdater::FailedFolder() {
    return TAppConfig::Instance().AppPath + "updates" + kSeparator + "failed" + kSeparator;
}

namespace {
// In "sini.dat": "true" while a refusal waits to be told.
const char *const kUnheardRefusalKey = "SignatureRefusalUnheard";
} // namespace

bool TUpdater::TakeUnheardRefusal() {
    TAppConfig &config = TAppConfig::Instance();
    // An empty default: reading stores nothing, so a folder the user may not write to reads too.
    if (config.ReadString(kUnheardRefusalKey, "", true) != "true")
        return false;
    try {
        config.WriteString(kUnheardRefusalKey, "false", true);
    } catch (const std::exception &error) {
        WriteLog(2, error.what());
    }
    return true;
}

void TUpdater::Run() {
    TAppConfig &config = TAppConfig::Instance();
    std::vector<std::string> waiting = FindFiles(config.AppPath + "updates" + kSeparator, "*.zip");
    // Packages of the other program (or of none) that stay: a package here may build on one.
    bool othersStay = false;
    // Whenever a package got installed, those waiting for a base version get another try: a
    // chain of packages installs whatever order the listing gives them.
    for (bool progress = true; progress && !waiting.empty();) {
        progress = false;
        std::vector<std::string> stillWaiting;
        for (const std::string &package : waiting) {
            switch (Attempt(package)) {
            case TOutcome::Installed:
                progress = true;
                break;
            case TOutcome::WaitsForBase:
                stillWaiting.push_back(package);
                break;
            case TOutcome::NotForThisProgram:
                othersStay = true;
                break;
            case TOutcome::Stopped:
                return;
            case TOutcome::NotNewer:
            case TOutcome::Failed:
                break;
            }
        }
        waiting = std::move(stillWaiting);
    }
    // No package here leads to their base version. One of the other program may (its update
    // comes first): then they wait for the next run; otherwise they never will.
    for (const std::string &package : waiting) {
        if (othersStay)
            WriteLog(1, Cp1251(u"Пакет обновления ") + package +
                            Cp1251(u" ждет установки предыдущего обновления"));
        else
            Fail(2, package, std::string());
    }
}

bool TUpdater::InstallPackage(const std::string &package) {
    const TOutcome outcome = Attempt(package);
    if (outcome == TOutcome::WaitsForBase)
        Fail(2, package, std::string());
    return outcome == TOutcome::Installed;
}

TUpdater::TOutcome TUpdater::Attempt(const std::string &package) {
    current_ = package;
    const auto forget = qScopeGuard([this] { current_.clear(); });
    TAppConfig &config = TAppConfig::Instance();
    WriteLog(1, Cp1251(u"Инициализируем процесс обновления приложения"));

    std::optional<TWorkFolder> work;
    // The code a failure in the current step is reported with. Whatever goes wrong, a file that
    // cannot be written or memory that runs out included, ends on the installer's own failure
    // path: logged, dispatched, the working folder gone.
    int step = 0;
    try {
        // With the vendor's key built in, nothing of a package is opened before its signature
        // holds: the archive may have been made by anyone who could answer in the server's place.
        if (const std::optional<TPublicKey> &key = BuiltInUpdateKey()) {
            step = kSignatureRefused;
            if (const std::optional<std::string> why =
                    CheckPackageSignature(package, package + kSignatureSuffix, *key))
                return Fail(kSignatureRefused, package, std::string(),
                            Cp1251(u"Подпись пакета обновления ") + package +
                                Cp1251(u" не подтверждена: ") + *why);
            step = 0;
        }
        work.emplace(config.TempPath + std::to_string(UnixTimeNow()));
        if (!Unzip(package, work->Path, " -o "))
            return Fail(0, package, work->Path);

        // A control file that is missing, unreadable, larger than any real one or cannot be
        // understood leaves the package unjudgeable; all of these are the same integrity error.
        // So is a version text that could not be recorded.
        step = 1;
        std::optional<TUpdateControl> control;
        try {
            control = ParseUpdateControl(
                ReadTextFile(work->Path + kSeparator + "mess.dat", kUpdateControlFileLimit));
        } catch (const Exception &) {
            control.reset();
        }
        if (!control || !IsRecordableVersion(control->UpdateToVer))
            return Fail(1, package, work->Path);

        if (!UpdateTimeAllows(control->UpdateTime, LauncherMode)) {
            DeleteDirectory(work->Path);
            return TOutcome::NotForThisProgram;
        }

        step = 2;
        const std::string current = config.ReadString("ApplicationVersion", "0", false);
        // A replayed answer, or a package of a version that came another way: nothing to do.
        if (IsNotNewer(control->UpdateToVer, current)) {
            DeleteDirectory(work->Path);
            WriteLog(1, Cp1251(u"Версия ") + control->UpdateToVer +
                            Cp1251(u" уже установлена, пакет обновления ") + package +
                            Cp1251(u" удален"));
            if (!Remove(package))
                Fail(4, package, std::string(), std::string(), false);
            return TOutcome::NotNewer;
        }
        if (control->UpdateFromVer != current) {
            DeleteDirectory(work->Path);
            return TOutcome::WaitsForBase;
        }

        // "<work>/todo.bat"  "<app dir>/" "<work>/": the script gets the application directory
        // and the unpacked package, each ending with a separator; it runs in our current
        // directory.
        step = 3;
        const std::string commandLine = "\"" + work->Path + kSeparator + "todo.bat\"  \"" +
                                        config.AppPath + "\" \"" + work->Path + kSeparator + "\"";
        bool timedOut = false;
        if (!RunAndCapture(commandLine, config.AppPath + "update.log", ScriptTimeLimitMs,
                           &timedOut))
            return Fail(3, package, work->Path,
                        timedOut ? Cp1251(u"Сценарий todo.bat пакета ") + package +
                                       Cp1251(u" не завершился за ") +
                                       std::to_string(ScriptTimeLimitMs / 1000) +
                                       Cp1251(u" с и остановлен")
                                 : std::string());

        config.WriteString("ApplicationVersion", control->UpdateToVer, false);
        config.WriteString("LastAppUpdateTime", DateTimeToStr(QDateTime::currentDateTime()), true);
        WriteLog(1, Cp1251(u"Программа обновлена с ") + control->UpdateFromVer + Cp1251(u" до ") +
                        control->UpdateToVer);
        DeleteDirectory(work->Path);
        ++installed_;
        // Left in place, it would be taken up again at every start.
        if (!Remove(package))
            Fail(4, package, std::string(), std::string(), false);
        return TOutcome::Installed;
    } catch (const std::exception &e) {
        // The cause goes to the log as well; with memory short even that may fail.
        try {
            WriteLog(2, e.what());
        } catch (...) {
        }
    } catch (...) {
    }
    // Outside the handler, so whatever the failed step held is released by now. The fault lies
    // with this installation, not with the package: it stays for the next run.
    Fail(step, package, work ? work->Path : std::string(), std::string(), false);
    return TOutcome::Stopped;
}

TUpdater::TOutcome TUpdater::Fail(int code, const std::string &package,
                                  const std::string &workFolder, const std::string &reason,
                                  bool moveAside) {
    // Listeners may ask which package failed, also when it failed outside an attempt.
    const std::string previous = std::exchange(current_, package);
    const auto restore = qScopeGuard([&] { current_ = previous; });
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
    case 3:
        message = Cp1251(u"Ошибка выполнения обновления");
        break;
    case kSignatureRefused:
        message = RefusedText();
        break;
    default:
        message = Cp1251(u"Не удалось удалить установленный пакет обновления ") + package;
        break;
    }
    if (!workFolder.empty())
        DeleteDirectory(workFolder);
    WriteLog(2, message);
    if (!reason.empty())
        WriteLog(2, reason);
    if (moveAside)
        MoveAside(package);
    if (code == kSignatureRefused) {
        try {
            TAppConfig::Instance().WriteString(kUnheardRefusalKey, "true", true);
        } catch (const std::exception &error) {
            WriteLog(2, error.what());
        }
    }
    DispatchEvent(new TErrorEvent(evError, code, message));
    return TOutcome::Failed;
}

bool TUpdater::Remove(const std::string &package) {
    QFile::remove(FromCp1251(package + kSignatureSuffix));
    const QString path = FromCp1251(package);
    return QFile::remove(path) || !QFileInfo::exists(path);
}

void TUpdater::MoveAside(const std::string &package) {
    const std::string folder = FailedFolder();
    QDir().mkpath(FromCp1251(folder));
    for (const std::string &file : {package, package + kSignatureSuffix}) {
        const QString source = FromCp1251(file);
        if (!QFileInfo::exists(source))
            continue;
        const QString target = FromCp1251(folder) + QFileInfo(source).fileName();
        // A package of the same name that failed before makes room: the newer copy is kept.
        QFile::remove(target);
        if (QFile::rename(source, target))
            WriteLog(1, Cp1251(u"Пакет обновления ") + file + Cp1251(u" перемещен в ") +
                            ToCp1251(target));
        else
            WriteLog(2, Cp1251(u"Не удалось переместить пакет обновления ") + file +
                            Cp1251(u" в ") + folder);
    }
}
