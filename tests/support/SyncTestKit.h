#pragma once

#include "common/TFEvent.h"
#include "support/FakeSupportUi.h"
#include "support/TemporaryAppDirectory.h"
#include "sync/TAppSupportSystem.h"
#include "sync/TApplicationUpdateModule.h"
#include "sync/TErrorReportModule.h"
#include "sync/TMessengerModule.h"
#include "sync/TSyncManager.h"
#include "sync/TUserDataUpdateModule.h"
#include "sync/TUserInfoModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace synctest {

// A UTF-8 literal as the program holds it (code page 1251).
std::string Cp(const char *utf8);
// A UTF-8 literal as the support server writes it into an answer: every non-ASCII letter as a
// seven-character hexadecimal character reference ("&#x41F;").
std::string Refs(const char *utf8);

// An answer packet as the server sends it: the two header lines and the XML block scrambled
// with the transfer key, the attachments plain behind them in the order of their file
// elements. The XML is given as text, so the test controls every byte of it.
std::string MakePacket(const std::string &xml, const std::vector<std::string> &attachments = {});

// Header lines and XML exactly as given (a wrong "XML-Length" included), scrambled.
std::string ScrambledPacket(const std::string &headerAndXml);

// A received packet taken apart without the program's reader: its XML text and the attached
// bytes, located by the size attributes in document order.
struct DecodedPacket {
    std::string Xml;
    std::vector<std::string> Files;
};
DecodedPacket DecodePacket(const std::string &bytes);

std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &bytes);
bool Exists(const std::string &path);
// Names of the entries of a folder (empty when it does not exist).
std::vector<std::string> Entries(const std::string &folder);

// Scrambled settings bytes descrambled with the settings key.
std::string SettingsText(const std::string &scrambled);
// The plain settings text of "sini.dat" (descrambled with the settings key).
std::string ReadSecureText(const std::string &path);
void WriteSecureText(const std::string &path, const std::string &text);

// The XML of a complete answer. sections is the inner XML of modulesData.
std::string AnswerXml(const std::string &actionResult, const std::string &stamp,
                      const std::string &sessionId, const std::string &userId,
                      const std::string &sections, const std::string &errorMessage = "");

// The update module's section of an answer that delivers packages (each a name and its bytes, in
// order) as the support server does: every package's file element followed by that of its
// signature ("<name>.sig", by the vendor's test key the test programs install with) unless
// withSignatures is false. The bytes are appended to attachments in the order of the elements.
using NamedPackage = std::pair<std::string, std::string>;
std::string UpdateSection(const std::vector<NamedPackage> &packages,
                          std::vector<std::string> &attachments, bool withSignatures = true);

// A support server on 127.0.0.1 with a free port, answering every POST to /sync with what
// Answer returns for the uploaded request packet, with the given HTTP status. Stops with the
// object.
class LoopbackPeer {
public:
    using AnswerFn = std::function<std::string(const std::string &requestPacket)>;
    explicit LoopbackPeer(AnswerFn answer, int status = 200);
    ~LoopbackPeer();

    std::string Url() const;
    // The request packets received so far.
    std::vector<std::string> Requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> Self;
};

// A URL on 127.0.0.1 on which nothing listens.
std::string ClosedUrl();

// A socket on 127.0.0.1 that listens and never accepts: the kernel completes the connection, no
// answer ever comes, so an exchange against it runs until it is aborted or times out.
class SilentPeer {
public:
    SilentPeer();
    ~SilentPeer();
    SilentPeer(const SilentPeer &) = delete;
    SilentPeer &operator=(const SilentPeer &) = delete;
    std::string Url() const;

private:
    int Socket = -1;
    int Port = 0;
};

// Everything a manager announces, in order, as short texts: "state 1->3", "error 1 <msg>",
// "network 2 <msg>", "notify <msg>", and the update module's "update <count>" and
// "update-error <msg>".
struct EventLog {
    std::vector<std::string> Lines;
    void OnState(TFEvent *event);
    void OnError(TFEvent *event);
    void OnNetworkError(TFEvent *event);
    void OnNotify(TFEvent *event);
    void OnUpdate(TFEvent *event);
    void OnUpdateError(TFEvent *event);
    void Listen(TSyncManager &manager);
};

// Runs the event loop until the manager's online exchange has ended (bounded; false when it
// did not end in time), then lets the worker delete itself.
bool WaitForExchange(TSyncManager &manager);

// An installation of its own for each test: the application directory and the settings in a
// fresh temporary folder, put back as they were when the test ends.
class InstallationTest : public ::testing::Test {
protected:
    std::string Path(const std::string &name) const;
    TemporaryAppDirectory AppDir;
};

// An installation with the five modules registered as the support system does it, and a log of
// everything they and the manager announce.
class SyncTest : public InstallationTest {
protected:
    // A manager as at program start (reads "LastSMState").
    TSyncManager &Start();
    std::string Secure(const std::string &key);
    std::string Plain(const std::string &key);
    void SetSecure(const std::string &key, const std::string &value);
    void SetPlain(const std::string &key, const std::string &value);

public:
    // The module section names of a request packet, in order.
    static std::vector<std::string> SectionsOf(const std::string &requestPacket);
    // The request's header value of that name.
    static std::string HeaderOf(const std::string &requestPacket, const char *name);

protected:
    TMessengerModule Messenger;
    TErrorReportModule ErrorReport;
    TApplicationUpdateModule Update;
    TUserInfoModule UserInfo;
    TUserDataUpdateModule DataReceive;
    EventLog Events;
    std::unique_ptr<TSyncManager> Manager;
};

// An installation past its first start and a support system of its own asking through
// FakeSupportUi, created and started at the first Support() (so a test can prepare the settings
// first) with the timings in Timings, and a log of what it announces. Destroyed after the test.
class SupportTest : public InstallationTest {
protected:
    SupportTest();
    ~SupportTest() override;

    // The support system, created and started on first use.
    TAppSupportSystem &Support();
    // The support system as a program started now would have it: the old one goes, with its log.
    TAppSupportSystem &Restart();

    FakeSupportUi Ui;
    EventLog Events;
    TSupportTimings Timings;

private:
    std::unique_ptr<TAppSupportSystem> support_;
};

} // namespace synctest
