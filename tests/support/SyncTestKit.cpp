#include "support/SyncTestKit.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "common/TSecureFile.h"
#include "common/TStateObject.h"
#include "packet/SyncProtocol.h"
#include "packet/THTTPTransferData.h"
#include "support/TestUpdateKey.h"
#include "sync/TApplicationUpdateModule.h"
#include "sync/TSyncManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <httplib.h>
#include <pugixml.hpp>

#include <arpa/inet.h>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace synctest {

namespace {

void Scramble(std::string &bytes, const std::string &key, std::size_t from = 0) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ key[(from + i) % key.size()]);
}

std::string TransferKeyText() {
    return std::string(TransferKey, std::strlen(TransferKey));
}

} // namespace

std::string Cp(const char *utf8) {
    return ToCp1251(QString::fromUtf8(utf8));
}

std::string Refs(const char *utf8) {
    std::string out;
    for (const QChar c : QString::fromUtf8(utf8)) {
        if (c.unicode() < 0x80)
            out += static_cast<char>(c.unicode());
        else
            out += "&#x" + QString::number(c.unicode(), 16).toUpper().toStdString() + ";";
    }
    return out;
}

std::string MakePacket(const std::string &xml, const std::vector<std::string> &attachments) {
    std::string head = "Protocol-Version=1.0\nXML-Length=" + std::to_string(xml.size()) + "\n";
    std::string scrambled = head + xml;
    Scramble(scrambled, TransferKeyText());
    for (const std::string &file : attachments)
        scrambled += file;
    return scrambled;
}

std::string ScrambledPacket(const std::string &headerAndXml) {
    std::string scrambled = headerAndXml;
    Scramble(scrambled, TransferKeyText());
    return scrambled;
}

DecodedPacket DecodePacket(const std::string &bytes) {
    std::string text = bytes.substr(0, std::min<std::size_t>(bytes.size(), 50));
    Scramble(text, TransferKeyText());
    const std::size_t first = text.find('\n');
    const std::size_t second = text.find('\n', first + 1);
    if (second == std::string::npos)
        throw std::runtime_error("no packet header");
    const std::string lengthLine = text.substr(first + 1, second - first - 1);
    const std::size_t xmlLength = std::stoul(lengthLine.substr(lengthLine.find('=') + 1));
    const std::size_t headerLength = second + 1;
    DecodedPacket packet;
    packet.Xml = bytes.substr(headerLength, xmlLength);
    Scramble(packet.Xml, TransferKeyText(), headerLength);
    pugi::xml_document document;
    document.load_string(packet.Xml.c_str());
    std::size_t position = headerLength + xmlLength;
    for (const pugi::xpath_node &file : document.select_nodes("//file[@size]")) {
        const std::size_t size = file.node().attribute("size").as_ullong();
        packet.Files.push_back(bytes.substr(position, size));
        position += size;
    }
    return packet;
}

std::string ReadFile(const std::string &path) {
    QFile file(FromCp1251(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    return file.readAll().toStdString();
}

void WriteFile(const std::string &path, const std::string &bytes) {
    QFile file(FromCp1251(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string &path) {
    return QFile::exists(FromCp1251(path));
}

std::vector<std::string> Entries(const std::string &folder) {
    std::vector<std::string> names;
    for (const QString &name :
         QDir(FromCp1251(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        names.push_back(ToCp1251(name));
    return names;
}

std::string SettingsText(const std::string &scrambled) {
    std::string text = scrambled;
    Scramble(text, TSecureFile::Key());
    return text;
}

std::string ReadSecureText(const std::string &path) {
    return SettingsText(ReadFile(path));
}

void WriteSecureText(const std::string &path, const std::string &text) {
    std::string bytes = text;
    Scramble(bytes, TSecureFile::Key());
    WriteFile(path, bytes);
}

std::string AnswerXml(const std::string &actionResult, const std::string &stamp,
                      const std::string &sessionId, const std::string &userId,
                      const std::string &sections, const std::string &errorMessage) {
    return "<?xml version=\"1.0\"?>\n<data version=\"1.0\" from=\"server\">\n"
           "  <actionResult>" +
           actionResult + "</actionResult>\n  <errorMessage>" + errorMessage +
           "</errorMessage>\n  <sessionId>" + sessionId + "</sessionId>\n  <sessionTimeStamp>" +
           stamp + "</sessionTimeStamp>\n  <userId>" + userId + "</userId>\n  <modulesData>" +
           sections + "</modulesData>\n</data>\n";
}

std::string UpdateSection(const std::vector<NamedPackage> &packages,
                          std::vector<std::string> &attachments, bool withSignatures) {
    std::string files;
    const auto attach = [&](const std::string &name, const std::string &bytes) {
        files += "<file id=\"" + std::to_string(attachments.size()) + "\" name=\"" + name +
                 "\" size=\"" + std::to_string(bytes.size()) + "\"/>";
        attachments.push_back(bytes);
    };
    for (const auto &[name, bytes] : packages) {
        attach(name, bytes);
        if (withSignatures)
            attach(name + kSignatureSuffix, TestSigningKey::Vendor().Signature(bytes));
    }
    return "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>" +
           files + "</module>";
}

struct LoopbackPeer::Impl {
    httplib::Server Server;
    std::thread Thread;
    int Port = -1;
    mutable std::mutex Lock;
    std::vector<std::string> Requests;
};

LoopbackPeer::LoopbackPeer(AnswerFn answer, int status) : Self(std::make_unique<Impl>()) {
    Impl *self = Self.get();
    self->Server.Post("/sync", [self, answer, status](const httplib::Request &request,
                                                      httplib::Response &response) {
        const std::string packet = request.get_file_value("file").content;
        {
            std::lock_guard<std::mutex> guard(self->Lock);
            self->Requests.push_back(packet);
        }
        response.status = status;
        response.set_content(answer(packet), "application/octet-stream");
    });
    self->Port = self->Server.bind_to_any_port("127.0.0.1");
    if (self->Port <= 0)
        throw std::runtime_error("cannot bind the loopback peer");
    self->Thread = std::thread([self] { self->Server.listen_after_bind(); });
}

LoopbackPeer::~LoopbackPeer() {
    Self->Server.stop();
    Self->Thread.join();
}

std::string LoopbackPeer::Url() const {
    return "http://127.0.0.1:" + std::to_string(Self->Port) + "/sync";
}

std::vector<std::string> LoopbackPeer::Requests() const {
    std::lock_guard<std::mutex> guard(Self->Lock);
    return Self->Requests;
}

std::string ClosedUrl() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("cannot find a free port");
    ::close(sock); // bound, never listened: connections to it are refused
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/sync";
}

SilentPeer::SilentPeer() {
    Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (Socket < 0 || ::bind(Socket, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(Socket, 4) != 0 ||
        ::getsockname(Socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    Port = ntohs(address.sin_port);
}

SilentPeer::~SilentPeer() {
    ::close(Socket);
}

std::string SilentPeer::Url() const {
    return "http://127.0.0.1:" + std::to_string(Port) + "/sync";
}

void EventLog::OnState(TFEvent *event) {
    const auto *change = static_cast<TStateChangeEvent *>(event);
    Lines.push_back("state " + std::to_string(change->OldState) + "->" +
                    std::to_string(change->NewState));
}

void EventLog::OnError(TFEvent *event) {
    const auto *error = static_cast<TErrorEvent *>(event);
    Lines.push_back("error " + std::to_string(error->Code) + " " + error->Message);
}

void EventLog::OnNetworkError(TFEvent *event) {
    const auto *error = static_cast<TNetworkErrorEvent *>(event);
    Lines.push_back("network " + std::to_string(error->Code) + " " + error->Message);
}

void EventLog::OnNotify(TFEvent *event) {
    Lines.push_back("notify " + static_cast<TModuleNotifyEvent *>(event)->Message);
}

void EventLog::OnUpdate(TFEvent *event) {
    Lines.push_back("update " + std::to_string(static_cast<TAppUpdateEvent *>(event)->Count));
}

void EventLog::OnUpdateError(TFEvent *event) {
    const auto *error = static_cast<TErrorEvent *>(event);
    Lines.push_back("update-error " + std::to_string(error->Code) + " " + error->Message);
}

void EventLog::Listen(TSyncManager &manager) {
    manager.DeclareEvent(evStateChange, &EventLog::OnState, this);
    manager.DeclareEvent(evError, &EventLog::OnError, this);
    manager.DeclareEvent(evNetworkError, &EventLog::OnNetworkError, this);
    manager.DeclareEvent(evNotify, &EventLog::OnNotify, this);
}

bool WaitForExchange(TSyncManager &manager) {
    QDeadlineTimer deadline(30000);
    while (manager.ExchangeRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !manager.ExchangeRunning();
}

std::string InstallationTest::Path(const std::string &name) const {
    return AppDir.AppPath() + name;
}

TSyncManager &SyncTest::Start() {
    Manager.reset();
    Manager = std::make_unique<TSyncManager>(SyncProtocol::AppName);
    for (TSyncModule *module : std::initializer_list<TSyncModule *>{
             &Messenger, &ErrorReport, &Update, &UserInfo, &DataReceive})
        Manager->RegisterModule(module);
    Events.Listen(*Manager);
    Update.DeclareEvent(evData, &EventLog::OnUpdate, &Events);
    Update.DeclareEvent(evError, &EventLog::OnUpdateError, &Events);
    return *Manager;
}

std::string SyncTest::Secure(const std::string &key) {
    return TAppConfig::Instance().ReadString(key, "", true);
}

std::string SyncTest::Plain(const std::string &key) {
    return TAppConfig::Instance().ReadString(key, "", false);
}

void SyncTest::SetSecure(const std::string &key, const std::string &value) {
    TAppConfig::Instance().WriteString(key, value, true);
}

void SyncTest::SetPlain(const std::string &key, const std::string &value) {
    TAppConfig::Instance().WriteString(key, value, false);
}

std::vector<std::string> SyncTest::SectionsOf(const std::string &requestPacket) {
    pugi::xml_document document;
    document.load_string(DecodePacket(requestPacket).Xml.c_str());
    std::vector<std::string> names;
    for (const pugi::xml_node section : document.child("data").child("modulesData").children())
        names.push_back(std::string(section.name()) + "@" + section.attribute("type").value());
    return names;
}

std::string SyncTest::HeaderOf(const std::string &requestPacket, const char *name) {
    pugi::xml_document document;
    document.load_string(DecodePacket(requestPacket).Xml.c_str());
    return document.child("data").child(name).text().get();
}

SupportTest::SupportTest() {
    TAppConfig::Instance().WriteBool("firstLaunch", false, true);
}

SupportTest::~SupportTest() {
    support_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TAppSupportSystem &SupportTest::Support() {
    if (!support_) {
        support_ = std::make_unique<TAppSupportSystem>(Ui, Timings);
        Events.Listen(*support_);
        support_->Start();
    }
    return *support_;
}

TAppSupportSystem &SupportTest::Restart() {
    support_.reset();
    Events = EventLog();
    return Support();
}

} // namespace synctest
