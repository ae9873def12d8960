// An answer packet whose XML block is huge: the header elements of an accepted answer, then one
// element of padding that is N MiB long, whole or cut off before its closing tags. Prints how long
// ReceiveIncomePacket held the calling thread (the user-interface thread in the program), the
// peak resident memory of the process, and whether the answer was applied (state 0) or refused
// (state 2, where the offline exchange stood). One case per run, so the peak is that case's own.
//
//   sync_huge_xml_bench [MiB of XML, default 1024] [whole|cut, default whole]
#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "packet/THTTPTransferData.h"
#include "sync/TSyncManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int64_t kChunk = 1 << 20;

long PeakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Writes the packet chunk by chunk (scrambled like the header and XML of every packet), so making
// it costs no memory.
void WritePacket(const std::string &path, const std::string &stamp, int64_t padBytes, bool closed) {
    const std::string head = "<data><actionResult>true</actionResult><sessionId>7</sessionId>"
                             "<sessionTimeStamp>" +
                             stamp +
                             "</sessionTimeStamp><userId>42</userId><modulesData/><padding>";
    const std::string tail = closed ? "</padding></data>" : "";
    const int64_t xmlLength = static_cast<int64_t>(head.size() + tail.size()) + padBytes;
    const std::string header =
        "Protocol-Version=1.0\nXML-Length=" + std::to_string(xmlLength) + "\n";

    QFile file(FromCp1251(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the packet");
    const std::size_t keyLength = std::strlen(TransferKey);
    int64_t position = 0;
    auto put = [&](std::string bytes) {
        for (char &c : bytes)
            c = static_cast<char>(c ^ TransferKey[position++ % keyLength]);
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    };
    put(header);
    put(head);
    for (int64_t done = 0; done < padBytes; done += kChunk)
        put(std::string(static_cast<std::size_t>(std::min(kChunk, padBytes - done)), 'a'));
    put(tail);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int64_t mib = argc > 1 ? std::stoll(argv[1]) : 1024;
    const bool closed = argc <= 2 || std::strcmp(argv[2], "cut") != 0;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    TAppConfig::Instance().Init(ToCp1251(dir.path() + "/"));
    const std::string stamp = "1765540800";

    {
        TAppConfig::Instance().WriteString("LastSessionTimeStamp", stamp, true);
        TAppConfig::Instance().WriteInteger("LastSMState", 2, true);
        const std::string packet = ToCp1251(dir.path()) + "/answer.in";
        WritePacket(packet, stamp, mib * kChunk, closed);
        TSyncManager manager("bench");
        const auto start = std::chrono::steady_clock::now();
        try {
            manager.ReceiveIncomePacket(packet);
        } catch (const std::exception &error) {
            std::printf("  (left the call: %s)\n", error.what());
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        std::printf("XML block of %lld MiB, %s: %lld ms on the calling thread, peak RSS %ld MiB, "
                    "state %d (%s)\n",
                    static_cast<long long>(mib), closed ? "whole" : "cut before its closing tags",
                    static_cast<long long>(ms), PeakRssMiB(), manager.GetState(),
                    manager.GetState() == 0 ? "applied" : "refused");
        QFile::remove(FromCp1251(packet));
    }
    return 0;
}
