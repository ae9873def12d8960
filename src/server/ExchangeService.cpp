#include "server/ExchangeService.h"

#include "server/ServerContext.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/PackageSignature.h"
#include "common/TSecureFile.h"
#include "packet/Decimal.h"
#include "packet/SyncProtocol.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

#include <QDateTime>
#include <QFile>

#include <optional>
#include <vector>

namespace velmora::server {

namespace {

namespace sp = SyncProtocol;

// What the user reads in the program when the server refuses (code page 1251 on the wire).
constexpr char kUnreadable[] =
    "Сервер не смог прочитать запрос: файл повреждён или не является пакетом обмена.";
constexpr char kTooLarge[] = "Запрос слишком велик: сервер принимает не более %1 МБ. "
                             "Обратитесь в службу поддержки.";
constexpr char kUnknownApp[] = "Сервер обновлений не обслуживает приложение «%1».";
constexpr char kUnknownUser[] = "Сервер не знает эту установку программы (номер %1). "
                                "Обратитесь в службу поддержки.";
constexpr char kServerFailure[] = "На сервере произошла ошибка. Повторите обновление позже.";
constexpr char kUnknownVersion[] = "Для версии программы «%1» на сервере нет обновлений. "
                                   "Обратитесь в службу поддержки.";
constexpr char kUnavailable[] = "Обновление временно недоступно на сервере. "
                                "Повторите обновление позже.";

std::string Cp(const QString &text) {
    return ToCp1251(text);
}

QString Text(const std::string &cp1251) {
    return FromCp1251(cp1251);
}

// A file of an error report, staged in the temporary folder.
struct StagedReport {
    std::optional<FileStore::Staged> log;
    std::optional<FileStore::Staged> settings;
    QString settingsText;
};

// The settings file of a report, descrambled and as "key=value" lines, so that staff read it as
// text; empty when it is not a settings file the program could have written.
QString SettingsText(const QString &path) {
    try {
        const std::optional<TParamMap> params = TSecureFile::Load(Cp(path));
        if (!params)
            return {};
        QString text;
        for (const auto &[key, value] : *params)
            text += Text(key) + u'=' + Text(value) + u'\n';
        return text;
    } catch (const Exception &error) {
        LogWarning(
            QStringLiteral("a received sini.dat cannot be read: %1").arg(Text(error.what())));
        return {};
    }
}

// Everything an accepted exchange decided before it writes anything.
struct Plan {
    ExchangeRecord record;
    bool reportsRequested = false;
    bool updateSection = false;
    bool userInfoSection = false;
    UpdateChain::Outcome updateOutcome = UpdateChain::Outcome::Current;
    std::vector<std::pair<PackageRecord, QString>> packages; // with the name a client stores it as
    QString versionText;
};

class Exchange {
public:
    Exchange(ServerContext &context, const ExchangeInput &input)
        : context_(context), input_(input) {}

    ExchangeOutput Run();

private:
    ExchangeOutput Refuse(ExchangeOutput::Refusal reason, const QString &message,
                          const QString &why);
    ExchangeOutput Accept();
    void ReadSections(TSyncRequest &request);
    void StageReport(TSyncRequest &request, const pugi::xml_node &section);
    void PlanUpdates();
    void WriteAnswer(const QString &path);
    void DiscardStaged();

    ServerContext &context_;
    const ExchangeInput &input_;
    std::string rawTimeStamp_;
    bool haveTimeStamp_ = false;
    Plan plan_;
    StagedReport staged_;
};

ExchangeOutput Exchange::Run() {
    if (input_.tooLarge)
        return Refuse(ExchangeOutput::Refusal::TooLarge,
                      QString::fromUtf8(kTooLarge).arg(context_.Config().maxRequestBytes >> 20),
                      QStringLiteral("the request is larger than max_request_size"));
    if (input_.packetPath.isEmpty())
        return Refuse(ExchangeOutput::Refusal::NotARequest, QString::fromUtf8(kUnreadable),
                      QStringLiteral("no request packet in the upload"));

    TSyncRequest request;
    try {
        request.ReadFormFile(Cp(input_.packetPath), TPacketText::Utf8);
    } catch (const std::exception &error) {
        return Refuse(ExchangeOutput::Refusal::NotARequest, QString::fromUtf8(kUnreadable),
                      QStringLiteral("unreadable packet: ") + Text(error.what()));
    }
    if (std::string(request.Document.document_element().name()) != sp::Root)
        return Refuse(ExchangeOutput::Refusal::NotARequest, QString::fromUtf8(kUnreadable),
                      QStringLiteral("the packet holds no request document"));
    rawTimeStamp_ = request.GetSessionTimeStamp();
    haveTimeStamp_ = true;

    const QString appName = Text(request.GetAppName());
    if (!context_.Config().appNames.contains(appName))
        return Refuse(ExchangeOutput::Refusal::Refused, QString::fromUtf8(kUnknownApp).arg(appName),
                      QStringLiteral("unknown application '%1'").arg(appName));

    ExchangeRecord &record = plan_.record;
    record.appName = appName;
    const std::string userId = request.GetUserId();
    try {
        if (userId == sp::UnknownUserId) {
            record.newInstallation = true;
        } else {
            int32_t id = 0;
            std::optional<InstallationState> state;
            if (ParseDecimal(userId, id) && id > 0)
                state = context_.Exchanges().Installation(id);
            if (!state)
                return Refuse(ExchangeOutput::Refusal::Refused,
                              QString::fromUtf8(kUnknownUser).arg(Text(userId)),
                              QStringLiteral("unknown installation '%1'").arg(Text(userId)));
            record.installationId = state->id;
            plan_.reportsRequested = state->reportsRequested;
        }
        record.timeStamp = Text(rawTimeStamp_);
        record.lastSuccessSessionId = Text(request.HeaderText(sp::LastSuccessSessionIdElement));
        record.clientAddress = input_.clientAddress;
        record.channel = input_.channel;
        record.receivedAt = QDateTime::currentSecsSinceEpoch();

        ReadSections(request);
        PlanUpdates();
        return Accept();
    } catch (const std::exception &error) {
        DiscardStaged();
        const QString what = dynamic_cast<const ServerError *>(&error)
                                 ? QString::fromStdString(error.what())
                                 : Text(error.what());
        return Refuse(ExchangeOutput::Refusal::ServerFailure, QString::fromUtf8(kServerFailure),
                      QStringLiteral("server failure: ") + what);
    }
}

void Exchange::ReadSections(TSyncRequest &request) {
    ExchangeRecord &record = plan_.record;
    for (const pugi::xml_node &section : request.ModuleSections()) {
        std::string type = section.attribute(sp::TypeAttribute).value();
        if (type.empty())
            type = section.name();
        if (type == sp::ApplicationUpdateModule && !plan_.updateSection) {
            plan_.updateSection = true;
            plan_.versionText = Text(TSyncData::ChildText(section, sp::VersionElement));
            record.version = plan_.versionText;
        } else if (type == sp::UserInfoModule && !plan_.userInfoSection) {
            plan_.userInfoSection = true;
            const pugi::xml_node info = section.child(sp::UserInfoElement);
            ContactValues values;
            // The program sends "0" for a field the user left empty (its settings' default):
            // stored as empty (not NULL, which the column refuses), so the staff pages and the
            // export show no made-up "0".
            for (std::size_t i = 0; i < values.size(); ++i) {
                const QString value = Text(TSyncData::ChildText(info, sp::ContactElements[i]));
                values[i] = value == QStringLiteral("0") ? QStringLiteral("") : value;
            }
            record.contacts = values;
        } else if (type == sp::ErrorReportModule) {
            if (!record.report)
                StageReport(request, section);
        } else {
            // The messenger and data modules never send; anything else is not for this server.
            LogWarning(QStringLiteral("exchange from %1: a section of type '%2' is not answered")
                           .arg(input_.clientAddress, Text(type)));
        }
    }
}

void Exchange::StageReport(TSyncRequest &request, const pugi::xml_node &section) {
    const FileStore &files = context_.Files();
    for (const pugi::xml_node &file : section.children(sp::FileElement)) {
        const std::string name = file.attribute(sp::NameAttribute).value();
        const bool isLog = name == sp::LogFileName;
        const bool isSettings = name == sp::SettingsFileName;
        std::optional<FileStore::Staged> &slot = isLog ? staged_.log : staged_.settings;
        const int32_t id = TSyncData::FileId(file);
        if ((!isLog && !isSettings) || slot || !request.Files.count(id))
            continue;
        const QString path = files.NewTempFile(QStringLiteral(".part"));
        try {
            request.SaveFile(id, Cp(path));
            slot = files.Hash(path);
        } catch (...) {
            QFile::remove(path);
            throw;
        }
        if (isSettings)
            staged_.settingsText = SettingsText(path);
    }
    ReceivedReport report;
    if (staged_.log) {
        report.logHash = staged_.log->hash;
        report.logSize = staged_.log->size;
    }
    if (staged_.settings) {
        report.settingsHash = staged_.settings->hash;
        report.settingsSize = staged_.settings->size;
        report.settingsText = staged_.settingsText;
    }
    plan_.record.report = report;
}

void Exchange::PlanUpdates() {
    if (!plan_.updateSection)
        return;
    const UpdateChain chain = context_.Packages().Chain();
    const UpdateChain::Delivery delivery =
        chain.From(plan_.versionText, context_.Config().maxAnswerBytes);
    plan_.updateOutcome = delivery.what;
    ExchangeRecord &record = plan_.record;
    switch (delivery.what) {
    case UpdateChain::Outcome::Current:
        record.updateResult = QLatin1String(sp::NoUpdatesNeeded);
        return;
    case UpdateChain::Outcome::UnknownVersion:
        record.updateResult = QStringLiteral("unknownVersion");
        return;
    case UpdateChain::Outcome::Updates:
        break;
    }
    for (const PackageRecord &package : delivery.packages) {
        const bool signatureLost =
            !package.signatureHash.isEmpty() && !context_.Files().Contains(package.signatureHash);
        if (!context_.Files().Contains(package.contentHash) || signatureLost) {
            LogError(QStringLiteral("package %1 (%2 -> %3) is missing from the files folder: %4")
                         .arg(package.id)
                         .arg(package.fromVersion, package.toVersion,
                              context_.Files().PathOf(signatureLost ? package.signatureHash
                                                                    : package.contentHash)));
            plan_.packages.clear();
            record.delivered.clear();
            record.updateResult = QStringLiteral("unavailable");
            return;
        }
        plan_.packages.emplace_back(package, chain.DeliveryName(package));
        record.delivered.push_back(package.id);
    }
    record.updateResult = QLatin1String(sp::HasUpdates);
}

void Exchange::WriteAnswer(const QString &path) {
    const ExchangeRecord &record = plan_.record;
    TSyncAnswer answer;
    answer.SetActionResult(true);
    answer.SetSessionId(record.sessionId);
    answer.SetSessionTimeStamp(rawTimeStamp_);
    answer.SetUserId(std::to_string(record.installationId));

    // The error report section goes into every answer: it is the only way to start (and stop)
    // the program sending its reports.
    pugi::xml_node reports = answer.AddModuleSection(sp::ErrorReportModule);
    TSyncData::AppendChildText(reports, sp::ReportRequestElement,
                               plan_.reportsRequested ? sp::True : sp::False);

    if (plan_.updateSection) {
        pugi::xml_node update = answer.AddModuleSection(sp::ApplicationUpdateModule);
        if (record.updateResult == QLatin1String(sp::HasUpdates)) {
            TSyncData::AppendChildText(update, sp::ActionResultElement, sp::HasUpdates);
            // Each package is followed by its signature, named after it: the program checks
            // one against the other before it unpacks anything.
            for (const auto &[package, name] : plan_.packages) {
                if (!answer.AttachFile(update, Cp(context_.Files().PathOf(package.contentHash)),
                                       Cp(name)))
                    throw ServerError("a package vanished from the files folder");
                if (package.signatureHash.isEmpty()) {
                    LogWarning(QStringLiteral("package %1 (%2 -> %3) was published before "
                                              "packages were signed and goes out unsigned; "
                                              "programs that verify refuse it")
                                   .arg(package.id)
                                   .arg(package.fromVersion, package.toVersion));
                    continue;
                }
                if (!answer.AttachFile(update, Cp(context_.Files().PathOf(package.signatureHash)),
                                       Cp(name + QLatin1String(kSignatureSuffix))))
                    throw ServerError("a signature vanished from the files folder");
            }
        } else if (record.updateResult == QLatin1String(sp::NoUpdatesNeeded)) {
            TSyncData::AppendChildText(update, sp::ActionResultElement, sp::NoUpdatesNeeded);
        } else {
            TSyncData::AppendChildText(update, sp::ActionResultElement, sp::False);
            const QString message = plan_.updateOutcome == UpdateChain::Outcome::UnknownVersion
                                        ? QString::fromUtf8(kUnknownVersion).arg(plan_.versionText)
                                        : QString::fromUtf8(kUnavailable);
            TSyncData::AppendChildText(update, sp::ErrorMessageElement, Cp(message));
        }
    }
    if (plan_.userInfoSection) {
        pugi::xml_node info = answer.AddModuleSection(sp::UserInfoModule);
        TSyncData::AppendChildText(info, sp::ActionResultElement, sp::True);
    }
    answer.WriteToFile(Cp(path), TPacketText::Cp1251Refs);
}

ExchangeOutput Exchange::Accept() {
    ExchangeRecord &record = plan_.record;
    Database &db = context_.Db();
    // Numbers first, outside the transaction, so that the answer is written before it: the
    // write lock is then held only for a few rows, never while a package is copied.
    if (record.newInstallation)
        record.installationId = db.NextValue("installation_ids");
    record.sessionId = db.NextValue("session_ids");

    ExchangeOutput output;
    output.timeStamp = record.timeStamp;
    output.answerPath = context_.Files().NewTempFile(QStringLiteral(".in"));
    try {
        WriteAnswer(output.answerPath);
        context_.Exchanges().Record(record);
    } catch (...) {
        QFile::remove(output.answerPath);
        throw;
    }
    output.accepted = true;
    // Committed: the received files move to their places. One that cannot is logged; its row
    // stays and says what was received.
    for (const std::optional<FileStore::Staged> *staged : {&staged_.log, &staged_.settings}) {
        if (!*staged)
            continue;
        try {
            context_.Files().Commit(**staged);
        } catch (const ServerError &error) {
            LogError(QString::fromStdString(error.what()));
        }
    }
    LogInfo(QStringLiteral("session %1: installation %2%3 from %4 (%5), version %6: %7%8%9")
                .arg(record.sessionId)
                .arg(record.installationId)
                .arg(record.newInstallation ? QStringLiteral(" (new)") : QString(),
                     record.clientAddress, record.channel,
                     record.version ? *record.version : QStringLiteral("-"),
                     record.updateResult.isEmpty() ? QStringLiteral("no update section")
                                                   : record.updateResult,
                     record.contacts ? QStringLiteral(", contact data") : QString(),
                     record.report ? QStringLiteral(", error report") : QString()));
    return output;
}

void Exchange::DiscardStaged() {
    for (std::optional<FileStore::Staged> *staged : {&staged_.log, &staged_.settings}) {
        if (*staged)
            context_.Files().Discard(**staged);
        staged->reset();
    }
}

ExchangeOutput Exchange::Refuse(ExchangeOutput::Refusal reason, const QString &message,
                                const QString &why) {
    DiscardStaged();
    LogWarning(QStringLiteral("exchange from %1 (%2) refused: %3")
                   .arg(input_.clientAddress, input_.channel, why));
    TSyncAnswer answer;
    answer.SetActionResult(false);
    answer.SetErrorMessage(Cp(message));
    if (haveTimeStamp_)
        answer.SetSessionTimeStamp(rawTimeStamp_);
    ExchangeOutput output;
    output.refusal = reason;
    output.refusalText = message;
    output.timeStamp = haveTimeStamp_ ? Text(rawTimeStamp_) : QString();
    output.answerPath = context_.Files().NewTempFile(QStringLiteral(".in"));
    try {
        answer.WriteToFile(Cp(output.answerPath), TPacketText::Cp1251Refs);
    } catch (const std::exception &error) {
        QFile::remove(output.answerPath);
        throw ServerError(
            QStringLiteral("cannot write an answer: %1").arg(Text(error.what())).toStdString());
    }
    return output;
}

} // namespace

ExchangeService::ExchangeService(ServerContext &context) : context_(context) {
    const QString folder = context_.Files().TempFolder();
    if (Text(Cp(folder)) != folder)
        throw ServerError(QStringLiteral("the files folder %1 has characters outside code page "
                                         "1251; choose a folder whose name has none")
                              .arg(folder)
                              .toStdString());
}

ExchangeOutput ExchangeService::Handle(const ExchangeInput &input) {
    Exchange exchange(context_, input);
    return exchange.Run();
}

} // namespace velmora::server
