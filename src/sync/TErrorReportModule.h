#pragma once

#include "packet/SyncProtocol.h"
#include "sync/TSyncModule.h"

#include <string>

// Sends the log and the scrambled settings file while the server asks for them. The request
// stands in the plain setting "ErrorReport" until an answer's section withdraws it.
class TErrorReportModule : public TSyncModule {
public:
    bool IsActive() override;
    // Attaches "log.txt" and a copy of "sini.dat" whose proxy user name and password are
    // emptied: the server has no use for them and they must not leave the machine. The copy is
    // scrambled like the original and byte for byte the same otherwise.
    void FillRequest(pugi::xml_node section, TSyncRequest &request) override;
    void ProcessResponse(pugi::xml_node section, TSyncAnswer &answer) override;
    std::string GetName() override { return SyncProtocol::ErrorReportModule; }
    // Removes the copy of the settings file made for the request.
    void RequestFinished() override;
    // The copy of the settings of an unfinished request.
    void RemoveLeftovers() override { RequestFinished(); }

    // Folder of the copy, below TempPath.
    static std::string CopyFolder();

    // The descrambled settings text with the values of "ProxyUser" and "ProxyPassword" emptied,
    // every other byte kept.
    static std::string WithoutProxyCredentials(const std::string &settingsText);
};
