// An online exchange of the support system that uploads a 50 MiB "log.txt" (the server asked for
// the log) and receives a 100 MiB update package, against a peer on 127.0.0.1. A 5 ms timer ticks
// on the main thread throughout; printed is the longest gap between its ticks in each phase:
//  - the start: building and writing the request packet (synchronous on the main thread);
//  - the transfer: the worker posts and receives while the main thread is free;
//  - the answer: reading it, storing the package in "updates/", the installer and the
//    notifications. The delivered package is not a valid archive, so the installer's own run is
//    a failed open and the figure is everything but a real installation.
#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "common/TStateObject.h"
#include "support/FakeSupportUi.h"
#include "support/SyncTestKit.h"
#include "support/TemporaryAppDirectory.h"
#include "sync/TAppSupportSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr qint64 kMiB = 1 << 20;
constexpr int Rounds = 5;

void WriteBytes(const std::string &path, qint64 size, unsigned seed) {
    QFile file(FromCp1251(path));
    file.open(QIODevice::WriteOnly);
    std::string chunk(kMiB, '\0');
    for (qint64 done = 0; done < size; done += kMiB) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = char((std::size_t(done) + i + seed) * 2654435761u >> 13);
        file.write(chunk.data(), std::min<qint64>(kMiB, size - done));
    }
}

// Calls back when the exchange has left state 3 (the answer applied or failed).
class StateWatch {
public:
    explicit StateWatch(std::function<void()> done) : done_(std::move(done)) {}
    void OnState(TFEvent *event) {
        if (static_cast<TStateChangeEvent *>(event)->OldState == 3)
            done_();
    }

private:
    std::function<void()> done_;
};

struct Round {
    qint64 startMs = 0;     // StartSync: the request written, the worker started
    qint64 transferGap = 0; // longest tick gap while the worker ran
    qint64 answerMs = 0;    // the tick gap around the worker's completion on the main thread
    qint64 totalMs = 0;
    bool ok = false;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const TemporaryAppDirectory appDir;
    FakeSupportUi ui; // answers every box Cancel; counts what was asked
    TAppConfig &config = TAppConfig::Instance();
    config.WriteBool("firstLaunch", false, true);
    config.WriteBool("UserInfoEntered", true, true);
    config.WriteString("ApplicationVersion", "1.0", false);

    const std::string package = [] {
        std::string bytes(100 * kMiB, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 2654435761u >> 17);
        return bytes;
    }();
    synctest::LoopbackPeer peer([&](const std::string &request) {
        const std::string sections =
            "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>"
            "<file id=\"0\" name=\"update.zip\" size=\"" +
            std::to_string(package.size()) + "\"/></module>";
        return synctest::MakePacket(
            synctest::AnswerXml("true", synctest::SyncTest::HeaderOf(request, "sessionTimeStamp"),
                                "1", "1", sections),
            {package});
    });
    config.WriteString("SyncURL", peer.Url(), false);
    TAppSupportSystem support(ui);
    support.Start();

    std::printf("support exchange: 50 MiB log.txt up, 100 MiB package down, 127.0.0.1\n");
    qint64 worstTransfer = 0, worstAnswer = 0, worstStart = 0;
    for (int round = 1; round <= Rounds; ++round) {
        // The server wants the log; the log is 50 MiB.
        config.WriteBool("ErrorReport", true, false);
        WriteBytes(config.AppPath + "log.txt", 50 * kMiB, round);
        QFile::remove(FromCp1251(config.AppPath + "updates/update.zip"));
        support.RequireSync();

        Round r;
        QElapsedTimer total, sinceTick;
        bool answered = false; // the worker's completion has been handled
        bool answerGapTaken = false;
        QEventLoop loop;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart();
            if (!answered) {
                r.transferGap = std::max(r.transferGap, gap);
            } else if (!answerGapTaken) {
                // The first tick after the completion: its gap holds the answer's application.
                r.answerMs = gap;
                answerGapTaken = true;
                loop.quit();
            }
        });
        StateWatch watch([&] { answered = true; });
        support.DeclareEvent(evStateChange, &StateWatch::OnState, &watch);

        total.start();
        QElapsedTimer phase;
        phase.start();
        support.StartSync(true);
        r.startMs = phase.elapsed();
        sinceTick.start();
        ticker.start();
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        loop.exec(); // waits for events as the program's own loop does
        ticker.stop();
        support.ForgetSubscriber(&watch);
        r.totalMs = total.elapsed();
        r.ok = support.GetState() == 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        std::printf("round %d: %s; start (request written) %lld ms, longest 5 ms timer gap during "
                    "the transfer %lld ms, answer applied (read, 100 MiB stored, installer, "
                    "notifications) %lld ms, whole exchange %lld ms\n",
                    round, r.ok ? "applied" : "FAILED", static_cast<long long>(r.startMs),
                    static_cast<long long>(r.transferGap), static_cast<long long>(r.answerMs),
                    static_cast<long long>(r.totalMs));
        worstTransfer = std::max(worstTransfer, r.transferGap);
        worstAnswer = std::max(worstAnswer, r.answerMs);
        worstStart = std::max(worstStart, r.startMs);
    }
    std::printf("worst over %d rounds: transfer gap %lld ms, request writing %lld ms, answer "
                "application %lld ms; boxes or forms asked for: %zu\n",
                Rounds, static_cast<long long>(worstTransfer), static_cast<long long>(worstStart),
                static_cast<long long>(worstAnswer), ui.Calls.size());
    return 0;
}
