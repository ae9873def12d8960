// Answer handling: ReceiveIncomePacket of arbitrary bytes by a sync manager with the program's
// five modules, in a scratch application folder, half of the inputs as the answer of a running
// online exchange (state 3) and half as an answer file chosen by the user (state 2). Whatever
// arrives, nothing is created outside "updates/" and "temp/" beside the settings and the log, and
// the exchange is never left marked as running. No update is installed here: nobody listens to the
// update module, so a package's script never runs.
#include "FuzzSupport.h"

#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "common/TAppConfig.h"
#include "packet/SyncProtocol.h"
#include "sync/TApplicationUpdateModule.h"
#include "sync/TErrorReportModule.h"
#include "sync/TMessengerModule.h"
#include "sync/TSyncManager.h"
#include "sync/TUserDataUpdateModule.h"
#include "sync/TUserInfoModule.h"

#include <QDir>

#include <cstdint>
#include <exception>
#include <string>

namespace {

// The time stamp of the request the seeds answer; stored before every input, so that an answer
// repeating it reaches the module sections.
const char *const kRequestTimeStamp = "1765540800";

class FuzzManager : public TSyncManager {
public:
    FuzzManager() : TSyncManager(SyncProtocol::AppName) {
        for (TSyncModule *module : std::initializer_list<TSyncModule *>{
                 &messenger_, &errorReport_, &update_, &userInfo_, &dataReceive_})
            RegisterModule(module);
    }
    // What an online exchange does before its worker starts.
    void BeginOnline() { MarkRunning(); }

private:
    TMessengerModule messenger_;
    TErrorReportModule errorReport_;
    TApplicationUpdateModule update_;
    TUserInfoModule userInfo_;
    TUserDataUpdateModule dataReceive_;
};

bool OnlyExpectedEntries(const QString &app) {
    const QStringList allowed = {"conf.ini", "log.txt", "sini.dat", "temp", "updates"};
    for (const QString &entry : QDir(app).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (!allowed.contains(entry))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString app = ScratchDir() + "/app";
    const QString answer = ScratchDir() + "/answer.in";
    static FuzzManager *manager = [&] {
        FUZZ_CHECK(QDir().mkpath(app));
        TAppConfig::Instance().Init(ToCp1251(app));
        return new FuzzManager;
    }();
    static uint64_t runs = 0;

    // Every input starts from the same folder: settings and log of the last one gone.
    for (const char *name : {"updates", "temp"})
        if (QFileInfo::exists(app + "/" + name))
            FUZZ_CHECK(DeleteDirectory(ToCp1251(app + "/" + name)));
    for (const char *name : {"conf.ini", "sini.dat", "log.txt"})
        QFile::remove(app + "/" + name);
    TAppConfig::Instance().WriteString("LastSessionTimeStamp", kRequestTimeStamp, true);
    WriteWhole(answer, reinterpret_cast<const char *>(data), size);

    const bool online = (runs++ % 2) == 0;
    manager->SetState(online ? 1 : 2);
    if (online)
        manager->BeginOnline();
    try {
        manager->ReceiveIncomePacket(ToCp1251(answer));
    } catch (const std::exception &) {
        // Refused by a settings write (a line break in a value from the answer): the caller
        // reports it; what matters here is what was left behind.
    }

    // Applied (0), or back where it was before the answer came: never still "running".
    FUZZ_CHECK(manager->GetState() == 0 || manager->GetState() == (online ? 1 : 2));
    FUZZ_CHECK(OnlyExpectedEntries(app));
    FUZZ_CHECK(QDir(ScratchDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
               (QStringList{"answer.in", "app"}));
    return 0;
}
