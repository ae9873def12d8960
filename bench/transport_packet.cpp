// A packet with one 512 MiB attachment: WriteToFile, then ReadFormFile + SaveFile, each against a
// plain copy of the same bytes made in the same run. Every step runs in a child process of its
// own, so the peak resident memory that the kernel reports for the child (ru_maxrss) is the
// step's own. Files live in a temporary folder under /tmp and are removed at the end.

#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "common/TAppConfig.h"
#include "common/TFileStream.h"
#include "packet/THTTPTransferData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int64_t kAttachment = 512LL * 1024 * 1024;
constexpr int kRounds = 7; // after one warm-up round that is not counted

struct StepResult {
    double Seconds = 0;
    double CpuSeconds = 0; // user + system time of the child: less at the mercy of other I/O
    double PeakMiB = 0;
    bool Ok = false;
};

// Runs step in a child; the child sends back its own elapsed time.
StepResult InChild(const std::function<void()> &step) {
    // Dirty pages of the previous step would be written back during this one: flush them first,
    // so every step starts from the same state of the page cache (all inputs cached, nothing
    // dirty).
    sync();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        const auto start = std::chrono::steady_clock::now();
        int code = 0;
        try {
            step();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "step failed: %s\n", error.what());
            code = 1;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (void)!write(pipeEnds[1], &seconds, sizeof seconds);
        _exit(code);
    }
    close(pipeEnds[1]);
    StepResult result;
    (void)!read(pipeEnds[0], &result.Seconds, sizeof result.Seconds);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.PeakMiB = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    result.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                        usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// The baseline: the same bytes read and written in 1 MiB chunks with plain file streams.
void PlainCopy(const std::string &from, const std::string &to) {
    TFileStream source(from, fmOpenRead);
    TFileStream target(to, fmCreate);
    std::vector<char> buffer(1 << 20);
    int64_t got;
    while ((got = source.Read(buffer.data(), int64_t(buffer.size()))) > 0)
        if (target.Write(buffer.data(), got) != got)
            throw std::runtime_error("short write");
}

void MakeAttachment(const std::string &path) {
    QFile file(FromCp1251(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + path);
    std::vector<char> chunk(1 << 20);
    for (int64_t done = 0; done < kAttachment; done += int64_t(chunk.size())) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = char((done + int64_t(i)) * 2654435761u >> 13);
        file.write(chunk.data(), qint64(chunk.size()));
    }
}

void Settle() {
    sync();
    sleep(3);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    QTemporaryDir dir(QDir::tempPath() + "/velmora-packet-bench-XXXXXX");
    if (!dir.isValid())
        return 1;
    TAppConfig::Instance().Init(ToCp1251(dir.path()));
    const std::string base = TAppConfig::Instance().AppPath;
    const std::string attachment = base + "attachment.bin";
    const std::string packetFile = base + "packet.out";
    const std::string copyFile = base + "copy.bin";
    const std::string extracted = base + "extracted.bin";
    MakeAttachment(attachment);

    // Each step has its own baseline: the plain copy of the bytes it moves (the attachment for
    // the write, the packet for the read), made right beside it. The order inside a pair
    // alternates between rounds, so neither side always meets the page cache first.
    struct Series {
        std::vector<double> Copy, Step, Ratio, CpuRatio;
        double CopyPeak = 0, StepPeak = 0;
        void Add(const StepResult &copy, const StepResult &step) {
            Copy.push_back(copy.Seconds);
            Step.push_back(step.Seconds);
            Ratio.push_back(copy.Seconds / step.Seconds);
            CpuRatio.push_back(copy.CpuSeconds / step.CpuSeconds);
            CopyPeak = std::max(CopyPeak, copy.PeakMiB);
            StepPeak = std::max(StepPeak, step.PeakMiB);
        }
    } writing, reading;
    const auto pair = [](bool stepFirst, const std::function<void()> &copy,
                         const std::function<void()> &step, const std::string &source) {
        // The first reader of a file just written pays for it, whoever that is: read it once,
        // untimed, so both sides of the pair start from a warm page cache.
        InChild([&] {
            TFileStream input(source, fmOpenRead);
            std::vector<char> buffer(1 << 20);
            while (input.Read(buffer.data(), int64_t(buffer.size())) > 0) {
            }
        });
        StepResult c, s;
        if (stepFirst) {
            s = InChild(step);
            c = InChild(copy);
        } else {
            c = InChild(copy);
            s = InChild(step);
        }
        return std::make_pair(c, s);
    };
    for (int round = 0; round <= kRounds; ++round) {
        const bool stepFirst = round % 2 == 1;
        const auto [writeCopy, written] = pair(
            stepFirst, [&] { PlainCopy(attachment, copyFile); },
            [&] {
                THTTPTransferData packet;
                packet.AddFile(packet.Document.append_child("data"), attachment);
                packet.WriteToFile(packetFile, TPacketText::Utf8);
            },
            attachment);
        // Freed blocks are discarded by the file system and freed cache is reclaimed; both would
        // land on whichever step runs next, so they are given time to settle, untimed.
        QFile::remove(FromCp1251(copyFile));
        Settle();
        const auto [readCopy, read] = pair(
            stepFirst, [&] { PlainCopy(packetFile, copyFile); },
            [&] {
                THTTPTransferData packet;
                packet.ReadFormFile(packetFile, TPacketText::Cp1251Refs);
                packet.SaveFile(0, extracted);
            },
            packetFile);
        if (!writeCopy.Ok || !written.Ok || !readCopy.Ok || !read.Ok)
            return 1;
        if (FileSizeOf(extracted) != kAttachment)
            return std::fprintf(stderr, "extracted file has the wrong size\n"), 1;
        for (const std::string &name : {packetFile, extracted, copyFile})
            QFile::remove(FromCp1251(name));
        Settle();
        std::printf("round %d%s: WriteToFile %.3f s (cpu %.3f) vs copy %.3f s (cpu %.3f); "
                    "ReadFormFile+SaveFile %.3f s (cpu %.3f) vs copy %.3f s (cpu %.3f)\n",
                    round, round == 0 ? " (warm-up)" : "", written.Seconds, written.CpuSeconds,
                    writeCopy.Seconds, writeCopy.CpuSeconds, read.Seconds, read.CpuSeconds,
                    readCopy.Seconds, readCopy.CpuSeconds);
        if (round == 0)
            continue;
        writing.Add(writeCopy, written);
        reading.Add(readCopy, read);
    }

    const double mib = kAttachment / (1024.0 * 1024.0);
    std::printf("\nmedians of %d rounds, %.0f MiB attachment (ratio = copy time / step time of the "
                "same pair; goal >= 0.7x; peak RSS goal < 64 MiB)\n",
                kRounds, mib);
    for (const auto &[name, series] :
         {std::pair<const char *, const Series &>{"WriteToFile            ", writing},
          std::pair<const char *, const Series &>{"ReadFormFile + SaveFile", reading}}) {
        std::printf("%s %6.3f s (%5.0f MiB/s), plain copy %6.3f s (%5.0f MiB/s): ratio %.2fx, "
                    "cpu-time ratio %.2fx; peak RSS %.1f MiB (copy %.1f MiB)\n",
                    name, Median(series.Step), mib / Median(series.Step), Median(series.Copy),
                    mib / Median(series.Copy), Median(series.Ratio), Median(series.CpuRatio),
                    series.StepPeak, series.CopyPeak);
    }
    return 0;
}
