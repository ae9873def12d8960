// The support server's exchange: arbitrary bytes as the posted request packet, handled by the
// server's exchange with a SQLite database and a files folder in a scratch data folder that holds
// one registered installation (number 1, asked for error reports) and a published package from
// version 1.0. Whatever arrives: no crash, an answer packet every time, nothing written outside
// the data folder's database and files folder, no temporary file left behind, and the database
// consistent (every session of an existing installation, every stored report's files present).
#include "FuzzSupport.h"

#include "server/ExchangeService.h"
#include "server/ServerContext.h"
#include "server/ServerLog.h"
#include "server/SigningKey.h"

#include "common/Cp1251.h"

#include <QDir>
#include <QFileInfo>

#include <zip.h>

#include <cstdint>
#include <memory>

using namespace velmora::server;

namespace {

struct Server {
    QString data;
    std::unique_ptr<ServerContext> context;
    std::unique_ptr<ExchangeService> exchange;
    long inputs = 0;
};

Server &Instance() {
    static Server server = [] {
        SetLogSink([](LogLevel, const QString &) {});
        Server made;
        made.data = ScratchDir() + QStringLiteral("/data");
        ServerConfig config;
        config.dataDir = made.data;
        config.maxRequestBytes = 1 << 20;
        // Beside the data folder, whose entries are checked after every input.
        config.signingKeyFile = ScratchDir() + QStringLiteral("/update-signing.key");
        SigningKey::Generate(config.SigningKeyFile(), true);
        made.context = std::make_unique<ServerContext>(config);
        made.exchange = std::make_unique<ExchangeService>(*made.context);

        // A package from 1.0, so that a request reporting it gets a delivery.
        const QString package = ScratchDir() + QStringLiteral("/package.zip");
        int error = 0;
        zip_t *zip =
            zip_open(QFile::encodeName(package).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        FUZZ_CHECK(zip);
        static const char control[] = "<update><UpdateTime>1</UpdateTime><UpdateFromVer>1.0"
                                      "</UpdateFromVer><UpdateToVer>1.1</UpdateToVer></update>";
        static const char script[] = "exit 0\n";
        zip_file_add(zip, "mess.dat", zip_source_buffer(zip, control, sizeof control - 1, 0), 0);
        zip_file_add(zip, "todo.bat", zip_source_buffer(zip, script, sizeof script - 1, 0), 0);
        FUZZ_CHECK(zip_close(zip) == 0);
        made.context->Packages().Publish(package);

        // Installation 1, asked for reports, so that requests carrying them are stored.
        ExchangeRecord first;
        first.installationId = made.context->Db().NextValue("installation_ids");
        first.sessionId = made.context->Db().NextValue("session_ids");
        first.newInstallation = true;
        first.appName = QStringLiteral("velmora_1_1");
        first.timeStamp = QStringLiteral("1765540800");
        first.clientAddress = QStringLiteral("127.0.0.1");
        first.lastSuccessSessionId = QStringLiteral("-1");
        first.channel = QStringLiteral("online");
        made.context->Exchanges().Record(first);
        made.context->Staff().SetReportsRequested(first.installationId, true);
        return made;
    }();
    return server;
}

// The data folder holds the database (with its WAL files) and the files folder; the files
// folder holds its temporary folder and the content folders ("ab") only.
bool OnlyExpectedEntries(const Server &server) {
    for (const QString &entry :
         QDir(server.data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!entry.startsWith(QLatin1String("velmora.sqlite")) && entry != QLatin1String("files"))
            return false;
    const QString files = server.context->Files().Root();
    for (const QFileInfo &entry :
         QDir(files).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == QLatin1String("tmp"))
            continue;
        if (!entry.isDir() || entry.fileName().size() != 2)
            return false;
    }
    return QDir(server.context->Files().TempFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
        .isEmpty();
}

bool Consistent(Server &server) {
    Database &db = server.context->Db();
    if (db.SelectOne(QStringLiteral("SELECT COUNT(*) FROM sessions s LEFT JOIN installations i "
                                    "ON i.id = s.installation_id WHERE i.id IS NULL"))
            ->value(0)
            .toInt() != 0)
        return false;
    for (const QSqlRecord &row :
         db.Select(QStringLiteral("SELECT COALESCE(log_hash, ''), COALESCE(settings_hash, '') "
                                  "FROM reports"))) {
        for (int i = 0; i < 2; ++i) {
            const QString hash = row.value(i).toString();
            if (!hash.isEmpty() && !server.context->Files().Contains(hash))
                return false;
        }
    }
    return db.SelectOne(QStringLiteral("PRAGMA integrity_check"))->value(0).toString() ==
           QLatin1String("ok");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Server &server = Instance();
    const QString request = server.context->Files().NewTempFile(QStringLiteral(".out"));
    WriteWhole(request, reinterpret_cast<const char *>(data), size);
    ExchangeInput input;
    input.packetPath = request;
    input.clientAddress = QStringLiteral("127.0.0.1");
    input.channel = QStringLiteral("online");
    const ExchangeOutput output = server.exchange->Handle(input);
    FUZZ_CHECK(QFileInfo(output.answerPath).isFile());
    FUZZ_CHECK(QFile::remove(output.answerPath));
    FUZZ_CHECK(QFile::remove(request));
    FUZZ_CHECK(OnlyExpectedEntries(server));
    // The whole database is checked now and then; it takes longer than an exchange.
    if (++server.inputs % 500 == 1)
        FUZZ_CHECK(Consistent(server));
    return 0;
}
