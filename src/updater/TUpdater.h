#pragma once

#include "common/TFEventDispatcher.h"

#include <string>

// Installs the update packages waiting in AppPath + "updates/". Each package is unpacked into a
// fresh working folder below TempPath, checked against its control file "mess.dat" and the
// installed version, and installed by running its own "todo.bat"; on success the new version is
// recorded and the package deleted. Failures are logged and dispatched as "1001" TErrorEvents:
// 0 unpacking, 1 control file, 2 version mismatch, 3 script. Any exception inside a package's
// installation, an allocation failure included, ends as the failure of the step it arose in; none
// leaves InstallPackage. One object serves one Run.
class TUpdater : public TFEventDispatcher {
public:
    // launcherMode: true inside the launcher, false inside the main program; decides together
    // with a package's UpdateTime which packages this run may install.
    explicit TUpdater(bool launcherMode);

    // Installs the packages in listing order and stops at the first one that is not installed,
    // so later packages (which may build on it) wait for another run.
    void Run();

    // Installs one package; true when it was installed.
    bool InstallPackage(const std::string &package);

    // How many packages this object has installed.
    int InstalledCount() const { return installed_; }
    // The package being installed (its path), also while its failure is dispatched; empty
    // outside an installation.
    const std::string &CurrentPackage() const { return current_; }

    const bool LauncherMode;

private:
    // The common failure path: deletes the working folder (when there is one), logs the code's
    // message and dispatches it; gives false.
    bool ReportError(int code, const std::string &package, const std::string &workFolder);

    int installed_ = 0;
    std::string current_;
};
