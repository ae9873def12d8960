#include "sync/TErrorReportModule.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/TAppConfig.h"
#include "common/TSecureFile.h"
#include "common/TSecureFileStream.h"
#include "common/TXOREncryptor.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::string ReadScrambled(const std::string &fileName) {
    TSecureFileStream<TXOREncryptor> stream(fileName, TSecureFile::Key(),
                                            fmOpenRead | fmShareDenyNone);
    std::string text(static_cast<std::size_t>(stream.Size()), '\0');
    const int64_t got = stream.Read(text.data(), static_cast<int64_t>(text.size()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

void WriteScrambled(const std::string &fileName, const std::string &text) {
    TSecureFileStream<TXOREncryptor> stream(fileName, TSecureFile::Key(), fmCreate);
    if (stream.Write(text.data(), static_cast<int64_t>(text.size())) !=
        static_cast<int64_t>(text.size()))
        throw EFCreateError("Cannot write " + fileName);
}

} // namespace

bool TErrorReportModule::IsActive() {
    return TAppConfig::Instance().ReadBool("ErrorReport", false, false);
}

std::string TErrorReportModule::CopyFolder() {
    return TAppConfig::Instance().TempPath + "report" +
           static_cast<char>(QDir::separator().toLatin1());
}

std::string TErrorReportModule::WithoutProxyCredentials(const std::string &settingsText) {
    // The settings reader takes every line on its own: the key runs up to the line's first "="
    // and the value to the line feed. Emptying exactly those values therefore removes what the
    // program itself would read as the credentials, whatever else the file holds.
    std::string text = settingsText;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lineEnd = text.find('\n', start);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::size_t eq = text.find('=', start);
        if (eq != std::string::npos && eq < lineEnd) {
            const std::string key = text.substr(start, eq - start);
            if (key == "ProxyUser" || key == "ProxyPassword") {
                // A carriage return of a file edited elsewhere keeps the line end as it was.
                std::size_t valueEnd = lineEnd;
                if (valueEnd > eq + 1 && text[valueEnd - 1] == '\r')
                    --valueEnd;
                text.erase(eq + 1, valueEnd - eq - 1);
                lineEnd = text.find('\n', eq);
                if (lineEnd == std::string::npos)
                    lineEnd = text.size();
            }
        }
        start = lineEnd + 1;
    }
    return text;
}

void TErrorReportModule::FillRequest(pugi::xml_node section, TSyncRequest &request) {
    TAppConfig &config = TAppConfig::Instance();
    request.AddFile(section, config.AppPath + SyncProtocol::LogFileName);

    const std::string settings = config.SecureIniPath;
    if (!QFileInfo::exists(FromCp1251(settings)))
        return;
    const std::string folder = CopyFolder();
    if (!QDir().mkpath(FromCp1251(folder)))
        throw EFCreateError("Cannot create " + folder);
    const std::string copy = folder + SyncProtocol::SettingsFileName;
    WriteScrambled(copy, WithoutProxyCredentials(ReadScrambled(settings)));
    request.AddFile(section, copy);
}

void TErrorReportModule::ProcessResponse(pugi::xml_node section, TSyncAnswer &) {
    TAppConfig::Instance().WriteBool(
        "ErrorReport",
        TSyncData::ChildText(section, SyncProtocol::ReportRequestElement) == SyncProtocol::True,
        false);
}

void TErrorReportModule::RequestFinished() {
    QDir(FromCp1251(CopyFolder())).removeRecursively();
}
