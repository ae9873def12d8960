// A 256 MiB packet posted through THTTPThread to a loopback peer, against the curl program posting
// the same file to the same peer (curl -F file=@...), in the same run; and the longest gap
// between ticks of a 5 ms timer on the main thread while the worker uploads (the window must stay
// live). The peer reads the multipart body as it streams and keeps only a byte count.

#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "common/TAppConfig.h"
#include "packet/THTTPTransferData.h"
#include "transport/THTTPThread.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int64_t kPacket = 256LL * 1024 * 1024;
constexpr int kRounds = 5; // after one warm-up round that is not counted

pid_t PeerPid = 0;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// The peer runs in a process of its own, so that its work does not compete with the main thread
// whose liveness is measured. It answers every post with the number of multipart content bytes
// it received, which the caller checks.
int StartPeer() {
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(ends[0]);
        httplib::Server server;
        server.Post("/sync", [](const httplib::Request &, httplib::Response &res,
                                const httplib::ContentReader &reader) {
            int64_t bytes = 0;
            reader([](const httplib::MultipartFormData &) { return true; },
                   [&](const char *, size_t length) {
                       bytes += int64_t(length);
                       return true;
                   });
            res.set_content(std::to_string(bytes), "application/octet-stream");
        });
        int port = server.bind_to_any_port("127.0.0.1");
        (void)!write(ends[1], &port, sizeof port);
        close(ends[1]);
        server.listen_after_bind();
        _exit(0);
    }
    close(ends[1]);
    int port = -1;
    (void)!read(ends[0], &port, sizeof port);
    close(ends[0]);
    PeerPid = pid;
    return port;
}

int64_t Received(const std::string &answerFile) {
    QFile file(FromCp1251(answerFile));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().toLongLong();
}

int main(int argc, char **argv) {
    // Forked before Qt starts any thread.
    const int port = StartPeer();
    if (port <= 0)
        return std::fprintf(stderr, "no loopback peer\n"), 1;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + "/velmora-upload-bench-XXXXXX");
    if (!dir.isValid())
        return 1;
    TAppConfig::Instance().Init(ToCp1251(dir.path()));
    const std::string base = TAppConfig::Instance().AppPath;

    // A real packet whose attachment brings it to 256 MiB.
    const std::string attachment = base + "attachment.bin";
    const std::string request = base + "request.out";
    {
        QFile file(FromCp1251(attachment));
        file.open(QIODevice::WriteOnly);
        std::vector<char> chunk(1 << 20);
        for (int64_t done = 0; done < kPacket - 4096; done += int64_t(chunk.size())) {
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = char((done + int64_t(i)) * 2654435761u >> 11);
            file.write(chunk.data(),
                       qint64(std::min<int64_t>(int64_t(chunk.size()), kPacket - 4096 - done)));
        }
    }
    {
        THTTPTransferData packet;
        packet.AddFile(packet.Document.append_child("data"), attachment);
        packet.WriteToFile(request, TPacketText::Utf8);
    }
    QFile::remove(FromCp1251(attachment));
    const int64_t size = FileSizeOf(request);

    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/sync";

    const std::string answer = base + "answer.in";
    const std::string curlAnswer = base + "curl-answer.in";

    // The worker, with a 5 ms timer ticking on the main thread meanwhile.
    qint64 longestGap = 0;
    const auto viaThread = [&]() -> double {
        QEventLoop loop;
        QElapsedTimer clock, sinceTick;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        bool ok = false;
        auto *thread = new THTTPThread;
        thread->OnTerminate = [&](THTTPThread *done) {
            ok = done->Result && !done->Result->Failure;
            if (done->Result && done->Result->Failure)
                std::fprintf(stderr, "%s\n", done->Result->Failure->c_str());
        };
        QObject::connect(thread, &QObject::destroyed, &loop, &QEventLoop::quit);
        clock.start();
        sinceTick.start();
        ticker.start();
        thread->SendPacket(request, answer, url);
        loop.exec();
        ticker.stop();
        const double seconds = clock.nsecsElapsed() / 1e9;
        return ok && Received(answer) >= size ? seconds : -1;
    };
    // The curl program, the same file, the same peer.
    const auto viaCurl = [&]() -> double {
        QElapsedTimer clock;
        clock.start();
        const int code = QProcess::execute("curl", {"-s", "-o", FromCp1251(curlAnswer), "-F",
                                                    "file=@" + FromCp1251(request),
                                                    QString::fromStdString(url)});
        const double seconds = clock.nsecsElapsed() / 1e9;
        return code == 0 && Received(curlAnswer) >= size ? seconds : -1;
    };

    // The same timer with nothing to do for a second: what the machine alone costs the main thread.
    const auto idleGap = [&]() -> qint64 {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { gap = std::max(gap, sinceTick.restart()); });
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        sinceTick.start();
        ticker.start();
        loop.exec();
        return gap;
    };

    std::vector<double> threadTimes, curlTimes, ratios;
    qint64 worstGapMs = 0, worstIdleGapMs = 0;
    for (int round = 0; round <= kRounds; ++round) {
        longestGap = 0;
        double threadSeconds, curlSeconds;
        if (round % 2 == 0) {
            threadSeconds = viaThread();
            curlSeconds = viaCurl();
        } else {
            curlSeconds = viaCurl();
            threadSeconds = viaThread();
        }
        const qint64 idle = idleGap();
        if (threadSeconds < 0 || curlSeconds < 0)
            return std::fprintf(stderr, "an upload failed (is the curl program installed?)\n"), 1;
        std::printf("round %d%s: THTTPThread %.3f s, curl %.3f s, longest 5 ms timer gap %lld ms "
                    "during the upload, %lld ms idle\n",
                    round, round == 0 ? " (warm-up)" : "", threadSeconds, curlSeconds,
                    static_cast<long long>(longestGap), static_cast<long long>(idle));
        if (round == 0)
            continue;
        threadTimes.push_back(threadSeconds);
        curlTimes.push_back(curlSeconds);
        ratios.push_back(curlSeconds / threadSeconds);
        worstGapMs = std::max(worstGapMs, longestGap);
        worstIdleGapMs = std::max(worstIdleGapMs, idle);
    }
    kill(PeerPid, SIGTERM);
    waitpid(PeerPid, nullptr, 0);

    const double mib = size / (1024.0 * 1024.0);
    const double worker = Median(threadTimes), curl = Median(curlTimes);
    std::printf("\nmedian of %d rounds, %.1f MiB packet to 127.0.0.1\n", kRounds, mib);
    std::printf("curl -F file=@...   %7.3f s  %7.0f MiB/s\n", curl, mib / curl);
    std::printf("THTTPThread         %7.3f s  %7.0f MiB/s  ratio %.2fx (median of the rounds' "
                "curl time / worker time; goal >= 0.8x)\n",
                worker, mib / worker, Median(ratios));
    std::printf("longest gap between 5 ms timer ticks during the uploads: %lld ms (goal < 20 ms); "
                "with no upload: %lld ms\n",
                static_cast<long long>(worstGapMs), static_cast<long long>(worstIdleGapMs));
    return 0;
}
