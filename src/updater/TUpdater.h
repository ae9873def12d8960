#pragma once

#include "common/TFEventDispatcher.h"

#include <string>
#include <vector>

// Installs the update packages waiting in AppPath + "updates/". Each package is unpacked into a
// fresh working folder below TempPath, checked against its control file "mess.dat" and the
// installed version, and installed by running its own "todo.bat"; on success the new version is
// recorded and the package deleted.
//
// Packages never block each other:
//   - a package meant for the other program stays for it, silently;
//   - a package whose version is not newer than the installed one is removed (log level 1);
//   - a package that fails its checks or its installation (its signature, unpacking, control
//     file, a base version that no package here leads to, its script failing or running out of
//     time) is moved to "updates/failed/" with its signature file, if any;
//   - the run goes on with the others, in listing order, and takes up again those that wait for
//     a version that a later package installs, as long as one gets installed.
// Failures are logged and dispatched as "1001" TErrorEvents: 0 unpacking, 1 control file,
// 2 version mismatch, 3 script (failed, or ended at ScriptTimeLimitMs), 4 a package installed but
// not removable, 5 (kSignatureRefused) a signature that does not hold.
//
// Signatures: when the programs were built with the vendor's public key (BuiltInUpdateKey), a
// package is installed only when "<package>.sig" beside it holds the vendor's signature over its
// bytes; that is checked before the archive is opened, and no setting, environment or package
// can turn it off. A build without a key installs unverified (LogIfNotVerifying says so). An
// exception inside an installation (settings or logs that cannot be read or written, memory) is the
// failure of the step it arose in; that package stays for the next run, which the fault concerns as
// much, and the run stops. One object serves one Run.
class TUpdater : public TFEventDispatcher {
public:
    // launcherMode: true inside the launcher, false inside the main program; decides together
    // with a package's UpdateTime which packages this run may install.
    explicit TUpdater(bool launcherMode);

    // Installs what it can of the packages in "updates/" (see above).
    void Run();

    // Installs one package on its own; true when it was installed. A failure is handled as in
    // Run, a base version other than the installed one included.
    bool InstallPackage(const std::string &package);

    // "updates/failed/" of the application folder, where packages that failed are kept.
    static std::string FailedFolder();

    // The code and message of a package refused for its signature.
    static constexpr int kSignatureRefused = 5;
    static std::string RefusedText();
    // A refusal the user has not heard of yet: every run that refuses a signature leaves a mark
    // in "sini.dat", because the launcher and the main program's run at start have nobody to
    // tell. Takes the mark away; true when there was one.
    static bool TakeUnheardRefusal();
    // Whether packages are verified: the programs were built with the vendor's key.
    static bool Verifies();
    // Writes to the log that updates are not verified, when they are not; once per start of a
    // program.
    static void LogIfNotVerifying();

    // How many packages this object has installed.
    int InstalledCount() const { return installed_; }
    // The package being installed (its path), also while its failure is dispatched; empty
    // outside an installation.
    const std::string &CurrentPackage() const { return current_; }

    const bool LauncherMode;
    // How long a package's "todo.bat" may run: then it is ended with everything it started, and
    // the package has failed. 10 minutes; tests shorten it.
    int ScriptTimeLimitMs = 10 * 60 * 1000;

private:
    enum class TOutcome {
        Installed,
        NotForThisProgram, // stays in "updates/" for the other program
        NotNewer,          // removed
        WaitsForBase,      // its UpdateFromVer is not the installed version (yet)
        Failed,            // moved to "updates/failed/", reported
        Stopped,           // an exception: stays, reported; the run stops
    };

    TOutcome Attempt(const std::string &package);
    // The failure path of a package: deletes the working folder (when there is one), logs the
    // code's message and why, moves the package aside (when moveAside) and dispatches the
    // message; gives the outcome for the run.
    TOutcome Fail(int code, const std::string &package, const std::string &workFolder,
                  const std::string &reason = {}, bool moveAside = true);
    // Removes the package and its signature file; false when the package could not be removed.
    bool Remove(const std::string &package);
    void MoveAside(const std::string &package);

    int installed_ = 0;
    std::string current_;
};
