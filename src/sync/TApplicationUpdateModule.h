#pragma once

#include "common/TFEventDispatcher.h"
#include "packet/SyncProtocol.h"
#include "sync/TSyncModule.h"

#include <cstdint>
#include <string>

// "0" on the update module: the server delivered Count update packages, now in "updates/".
class TAppUpdateEvent : public TFEvent {
public:
    TAppUpdateEvent(std::string name, int32_t count) : TFEvent(std::move(name)), Count(count) {}

    int32_t Count;
};

// Reports the installed version and stores the update packages the server delivers in
// AppPath + "updates/". Announces on its own dispatcher: TAppUpdateEvent ("0") when packages
// arrived, TErrorEvent ("1001", code 0) when the server refused the update request.
class TApplicationUpdateModule : public TFEventDispatcher, public TSyncModule {
public:
    bool IsActive() override { return true; }
    void FillRequest(pugi::xml_node section, TSyncRequest &request) override;
    // A section that names an update file unsafely ("", ".", "..", or with "/", "\" or ":") is
    // refused as a whole before any of its files is written. A file whose name is no package
    // name (IsPackageName) is not stored and announced as a TErrorEvent of its own; the
    // section's packages are stored all the same.
    void ProcessResponse(pugi::xml_node section, TSyncAnswer &answer) override;
    std::string GetName() override { return SyncProtocol::ApplicationUpdateModule; }

    // Whether a file name from the server may be joined to the updates folder: a plain name
    // that stays inside it.
    static bool IsSafeFileName(const std::string &name);
    // Whether a file from the server may be stored as an update package: a name ending in ".zip"
    // or ".zip.sig" (the package's signature), any letter case, of at most kMaxPackageName
    // letters (Latin or Cyrillic), digits, blanks and "._-", starting with a letter or digit, and
    // no device name of the reference platform ("CON.zip").
    static constexpr std::size_t kMaxPackageName = 128;
    static bool IsPackageName(const std::string &name);

    // Packages whose writing was cut short (".part" files in "updates/").
    void RemoveLeftovers() override;

private:
    // AppPath + "updates/".
    static std::string UpdatesFolder();
    // Extracts one attachment to target, all or nothing.
    static void Store(TSyncAnswer &answer, int32_t id, const std::string &target);
};
