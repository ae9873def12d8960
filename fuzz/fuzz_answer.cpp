// Answer handling: ReceiveIncomePacket by a sync manager with the program's five modules, in a
// scratch application folder, half of the inputs as the answer of a running online exchange
// (state 3) and half as an answer file chosen by the user (state 2). No update is installed here:
// nobody listens to the update module, so a package's script never runs.
//
// An input is the answer's XML block, then (after the first zero byte, if any) the bytes of its
// attachments; the target writes the packet around them. In the XML, byte 127 followed by a byte
// k repeats the byte before it 2^(k % 32) times (up to 2 MiB in all), so that a small input can
// stand for a value of megabytes.
//
// After every input:
//   - the answer was applied whole or not at all: applied (state 0), its userId and sessionId are
//     stored; not applied (the state where it was), the settings and "updates/" are as before;
//   - nothing leaves the call, and the exchange is never left marked as running;
//   - both settings files are still readable;
//   - the next request is strict XML (a conforming parser reads it without error) and carries
//     the stored userId;
//   - nothing is created outside "updates/" and "temp/" beside the settings and the log.
#include "FuzzSupport.h"

#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "common/TAppConfig.h"
#include "packet/Decimal.h"
#include "packet/SyncProtocol.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"
#include "sync/TApplicationUpdateModule.h"
#include "sync/TErrorReportModule.h"
#include "sync/TMessengerModule.h"
#include "sync/TSyncManager.h"
#include "sync/TUserDataUpdateModule.h"
#include "sync/TUserInfoModule.h"

#include <QDir>
#include <QDirIterator>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

// The time stamp of the request the seeds answer; stored before every input, so that an answer
// repeating it reaches the module sections.
const char *const kRequestTimeStamp = "1765540800";
constexpr std::size_t kMaxExpanded = 2 * 1024 * 1024;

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

// The XML block of an input, repeats expanded.
std::string ExpandXml(const uint8_t *data, std::size_t size) {
    std::string xml;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 127 && i + 1 < size && !xml.empty()) {
            const std::size_t times = std::size_t(1) << (data[++i] % 32);
            xml.append(std::min(times, kMaxExpanded - std::min(kMaxExpanded, xml.size())),
                       xml.back());
        } else if (xml.size() < kMaxExpanded) {
            xml += static_cast<char>(data[i]);
        }
    }
    return xml;
}

std::string Scrambled(std::string bytes) {
    const std::size_t keyLength = std::strlen(TransferKey);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ TransferKey[i % keyLength]);
    return bytes;
}

// The XML block of a packet file, taken apart without the program's reader.
std::string XmlOf(const QString &packet) {
    QFile file(packet);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::string head = Scrambled(bytes.left(50).toStdString());
    const std::size_t first = head.find('\n');
    const std::size_t second = head.find('\n', first + 1);
    FUZZ_CHECK(second != std::string::npos);
    int32_t length = 0;
    FUZZ_CHECK(ParseDecimal(head.substr(first + 12, second - first - 12), length));
    std::string both =
        Scrambled(bytes.left(static_cast<qsizetype>(second + 1 + length)).toStdString());
    return both.substr(second + 1);
}

// What must not change when an answer is not applied: both settings files and "updates/".
struct Snapshot {
    std::string Secure, Plain;
    QStringList Updates;
    bool operator==(const Snapshot &) const = default;
};

std::string FileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

Snapshot Take(const QString &app) {
    Snapshot snapshot{FileText(app + "/sini.dat"), FileText(app + "/conf.ini"), {}};
    QDirIterator files(app + "/updates", QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        snapshot.Updates << files.next() + " " + QString::fromStdString(FileText(files.filePath()));
    snapshot.Updates.sort();
    return snapshot;
}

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
    const QString next = ScratchDir() + "/next.out";
    static FuzzManager *manager = [&] {
        FUZZ_CHECK(QDir().mkpath(app));
        TAppConfig::Instance().Init(ToCp1251(app));
        return new FuzzManager;
    }();
    static uint64_t runs = 0;
    TAppConfig &config = TAppConfig::Instance();

    // Every input starts from the same installation: registered, with an update module that has
    // a version to report and contact data that wait to be accepted.
    for (const char *name : {"updates", "temp"})
        if (QFileInfo::exists(app + "/" + name))
            FUZZ_CHECK(DeleteDirectory(ToCp1251(app + "/" + name)));
    for (const char *name : {"conf.ini", "sini.dat", "log.txt"})
        QFile::remove(app + "/" + name);
    config.WriteStrings({{"LastSessionTimeStamp", kRequestTimeStamp},
                         {"ApplicationId", "12"},
                         {"LastSuccessSessionId", "4"},
                         {"UserInfoEntered", "true"},
                         {"UserInfoSended", "false"}},
                        true);
    config.WriteStrings({{"ApplicationVersion", "1.0"}, {"ErrorReport", "false"}}, false);

    const auto *zero = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const std::size_t xmlSize = zero ? static_cast<std::size_t>(zero - data) : size;
    const std::string xml = ExpandXml(data, xmlSize);
    const std::string packet =
        Scrambled("Protocol-Version=1.0\nXML-Length=" + std::to_string(xml.size()) + "\n" + xml) +
        std::string(reinterpret_cast<const char *>(data) + xmlSize, size - xmlSize);
    WriteWhole(answer, packet.data(), packet.size());

    const bool online = (runs++ % 2) == 0;
    const int32_t before = online ? 1 : 2;
    manager->SetState(before);
    const Snapshot untouched = Take(app);
    if (online)
        manager->BeginOnline();
    try {
        manager->ReceiveIncomePacket(ToCp1251(answer));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "left ReceiveIncomePacket: %s\n", error.what());
        FUZZ_CHECK(!"an exception left ReceiveIncomePacket");
    }

    const int32_t state = manager->GetState();
    FUZZ_CHECK(state == 0 || state == before);
    const std::string userId = config.ReadString("ApplicationId", "-1", true);
    if (state == 0) {
        // Applied: the values the answer brought are the ones stored.
        TSyncAnswer read;
        read.ReadFormFile(ToCp1251(answer), TPacketText::Cp1251Refs);
        FUZZ_CHECK(userId == read.GetUserId());
        FUZZ_CHECK(config.ReadString("LastSuccessSessionId", "", true) ==
                   std::to_string(read.GetSessionId()));
    } else {
        FUZZ_CHECK(Take(app) == untouched);
    }
    config.ReadString("ApplicationVersion", "0", false); // both files still read

    // The next request: strict XML, carrying the stored identifier.
    {
        std::unique_ptr<TSyncRequest> request = manager->BuildOutgoingPacket();
        request->WriteToFile(ToCp1251(next), TPacketText::Utf8);
    }
    manager->FinishRequest();
    QXmlStreamReader reader(QByteArray::fromStdString(XmlOf(next)));
    std::optional<std::string> sentUserId;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement &&
            reader.name() == QLatin1String(SyncProtocol::UserIdElement))
            sentUserId = ToCp1251(reader.readElementText());
    }
    FUZZ_CHECK(!reader.hasError());
    FUZZ_CHECK(sentUserId == userId);
    QFile::remove(next);

    FUZZ_CHECK(OnlyExpectedEntries(app));
    FUZZ_CHECK(QDir(ScratchDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
               (QStringList{"answer.in", "app"}));
    return 0;
}
