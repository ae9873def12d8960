// Applying an answer packet that delivers two large update packages: read the packet, check it,
// store both packages with SaveFile. Prints the time as a ratio to a plain chunked copy of the
// same bytes made in the same run, and the peak resident memory of the process.
//
//   sync_bench [MiB per package, default 100] [rounds, default 3]
#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "packet/THTTPTransferData.h"
#include "sync/TApplicationUpdateModule.h"
#include "sync/TSyncManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int64_t kChunk = 1 << 20;

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes the answer packet chunk by chunk, so making it costs no memory; returns a checksum of
// each package's bytes.
std::vector<uint64_t> WriteAnswer(const std::string &path, const std::string &stamp,
                                  int64_t packageBytes) {
    const std::string xml =
        "<data><actionResult>true</actionResult><sessionId>1</sessionId><sessionTimeStamp>" +
        stamp +
        "</sessionTimeStamp><userId>1</userId><modulesData>"
        "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>"
        "<file id=\"0\" name=\"a.zip\" size=\"" +
        std::to_string(packageBytes) + "\"/><file id=\"1\" name=\"b.zip\" size=\"" +
        std::to_string(packageBytes) + "\"/></module></modulesData></data>";
    std::string head =
        "Protocol-Version=1.0\nXML-Length=" + std::to_string(xml.size()) + "\n" + xml;
    const std::size_t keyLength = std::strlen(TransferKey);
    for (std::size_t i = 0; i < head.size(); ++i)
        head[i] = static_cast<char>(head[i] ^ TransferKey[i % keyLength]);

    QFile file(FromCp1251(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the packet");
    file.write(head.data(), static_cast<qint64>(head.size()));
    std::mt19937_64 random(12345);
    std::vector<uint64_t> sums;
    std::vector<uint64_t> chunk(kChunk / 8);
    for (int package = 0; package < 2; ++package) {
        uint64_t sum = 0;
        for (int64_t done = 0; done < packageBytes; done += kChunk) {
            for (uint64_t &word : chunk)
                sum += (word = random());
            file.write(reinterpret_cast<const char *>(chunk.data()),
                       std::min<int64_t>(kChunk, packageBytes - done));
        }
        sums.push_back(sum);
    }
    return sums;
}

uint64_t Checksum(const std::string &path) {
    QFile file(FromCp1251(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing " + path);
    std::vector<uint64_t> chunk(kChunk / 8);
    uint64_t sum = 0;
    for (qint64 got; (got = file.read(reinterpret_cast<char *>(chunk.data()), kChunk)) > 0;)
        for (qint64 i = 0; i < got / 8; ++i)
            sum += chunk[static_cast<std::size_t>(i)];
    return sum;
}

// The baseline: the same byte ranges copied to two files with a plain 1 MiB buffer.
void PlainCopy(const std::string &packet, int64_t offset, int64_t packageBytes,
               const std::string &folder) {
    QFile source(FromCp1251(packet));
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the packet");
    std::vector<char> buffer(kChunk);
    for (int package = 0; package < 2; ++package) {
        QFile target(FromCp1251(folder + (package ? "b.zip" : "a.zip")));
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write a copy");
        source.seek(offset + package * packageBytes);
        for (int64_t left = packageBytes; left > 0;) {
            const qint64 got = source.read(buffer.data(), std::min<int64_t>(kChunk, left));
            if (got <= 0 || target.write(buffer.data(), got) != got)
                throw std::runtime_error("copy failed");
            left -= got;
        }
    }
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int64_t mib = argc > 1 ? std::stoll(argv[1]) : 100;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
    const int64_t packageBytes = mib << 20;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    TAppConfig &config = TAppConfig::Instance();
    config.Init(ToCp1251(dir.path()));
    const std::string packet = config.AppPath + "answer.in";
    const std::string copies = config.AppPath + "copies/";
    QDir().mkpath(FromCp1251(copies));

    TApplicationUpdateModule update;
    TSyncManager manager("velmora_1_1");
    manager.RegisterModule(&update);
    const std::string stamp = "1765540000";
    const std::vector<uint64_t> sums = WriteAnswer(packet, stamp, packageBytes);
    const long rssBefore = PeakRssKiB();
    const int64_t dataOffset = QFile(FromCp1251(packet)).size() - 2 * packageBytes;

    std::vector<double> ratios, applied, copied;
    for (int round = 0; round < rounds; ++round) {
        // Alternating the order keeps the write-back of one run from always landing on the
        // same side of the comparison.
        double copy = 0, apply = 0;
        for (int step = 0; step < 2; ++step) {
            const auto start = std::chrono::steady_clock::now();
            if ((step == 0) == (round % 2 == 0)) {
                PlainCopy(packet, dataOffset, packageBytes, copies);
                copy = Seconds(std::chrono::steady_clock::now() - start);
            } else {
                config.WriteString("LastSessionTimeStamp", stamp, true);
                manager.ReceiveIncomePacket(packet);
                apply = Seconds(std::chrono::steady_clock::now() - start);
            }
        }

        if (manager.GetState() != 0 || Checksum(config.AppPath + "updates/a.zip") != sums[0] ||
            Checksum(config.AppPath + "updates/b.zip") != sums[1] ||
            Checksum(copies + "a.zip") != sums[0]) {
            std::fprintf(stderr, "the packages were not stored correctly\n");
            return 1;
        }
        QDir(FromCp1251(config.AppPath + "updates")).removeRecursively();
        QDir(FromCp1251(copies)).removeRecursively();
        QDir().mkpath(FromCp1251(copies));
        applied.push_back(apply);
        copied.push_back(copy);
        ratios.push_back(apply / copy);
        std::printf("round %d: apply %.3f s, plain copy %.3f s, ratio %.2f\n", round + 1, apply,
                    copy, apply / copy);
    }
    for (std::vector<double> *values : {&ratios, &applied, &copied})
        std::sort(values->begin(), values->end());
    std::printf("two packages of %lld MiB: median apply %.3f s, median plain copy %.3f s, "
                "median ratio apply / plain copy = %.2f\n",
                static_cast<long long>(mib), applied[applied.size() / 2], copied[copied.size() / 2],
                ratios[ratios.size() / 2]);
    std::printf("peak resident memory: %.1f MiB (%.1f MiB before the first apply)\n",
                PeakRssKiB() / 1024.0, rssBefore / 1024.0);
    return 0; // the temporary directory and everything in it goes with dir
}
