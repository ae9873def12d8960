#pragma once

#include <array>

// The names the program and the support server share on the wire: the packet header, the
// elements and attributes of request and answer documents, the module types and the values their
// sections carry. Both ends use these constants, so a name is spelt in one place. All of them are
// ASCII: they read the same in every text form of the packet.
namespace SyncProtocol {

// --- packet header and transport ---------------------------------------------------------------

inline constexpr char ProtocolVersionKey[] = "Protocol-Version";
inline constexpr char XmlLengthKey[] = "XML-Length";
// The version every packet is written with.
inline constexpr char ProtocolVersion[] = "1.0";

// The one part of the multipart form that carries the request packet to the server.
inline constexpr char FormField[] = "file";

// The files of an exchange by file: the request the user takes to the server, and the answer
// the user brings back.
inline constexpr char RequestExtension[] = ".out";
inline constexpr char AnswerExtension[] = ".in";

// The application name the program sends in every request.
inline constexpr char AppName[] = "velmora_1_1";

// --- document header ----------------------------------------------------------------------------

inline constexpr char Root[] = "data";
inline constexpr char VersionAttribute[] = "version"; // of Root, "1.0"
inline constexpr char FromAttribute[] = "from";       // of Root: who wrote the document
inline constexpr char FromClient[] = "client";
inline constexpr char FromServer[] = "server";

// Request header, in document order.
inline constexpr char AppNameElement[] = "appName";
inline constexpr char UserIdElement[] = "userId";
inline constexpr char SessionIdElement[] = "sessionId";
inline constexpr char LastSuccessSessionIdElement[] = "lastSuccessSessionId";
inline constexpr char SessionTimeStampElement[] = "sessionTimeStamp";
inline constexpr char ModulesDataElement[] = "modulesData";

// Answer header (with SessionIdElement, SessionTimeStampElement, UserIdElement and
// ModulesDataElement above).
inline constexpr char ActionResultElement[] = "actionResult";
inline constexpr char ErrorMessageElement[] = "errorMessage";

// The userId of an installation the server has not registered yet.
inline constexpr char UnknownUserId[] = "-1";

// "true" accepts: the answer's and the user information section's actionResult, the error
// report section's ReportRequest. Any other text is "no".
inline constexpr char True[] = "true";
inline constexpr char False[] = "false";

// --- module sections ----------------------------------------------------------------------------

// A request section is an element named after its module type; an answer section is a "module"
// element. Both carry the type in TypeAttribute.
inline constexpr char ModuleElement[] = "module";
inline constexpr char TypeAttribute[] = "type";

// Module types, in the order the program registers its modules (and writes its sections).
inline constexpr char MessengerModule[] = "MessengerModule";
inline constexpr char ErrorReportModule[] = "ErrorReportModule";
inline constexpr char ApplicationUpdateModule[] = "ApplicationUpdateModule";
inline constexpr char UserInfoModule[] = "UserInfoModule";
inline constexpr char DataReceiveModule[] = "DataReceiveModule";

// Attached files: a "file" element inside a section. A file being sent names itself with
// NameAttribute (and PathAttribute, the folder it is read from); the packet adds size, offset and
// id when it is written. A received file is found through its id.
inline constexpr char FileElement[] = "file";
inline constexpr char NameAttribute[] = "name";
inline constexpr char PathAttribute[] = "path";
inline constexpr char SizeAttribute[] = "size";
inline constexpr char OffsetAttribute[] = "offset";
inline constexpr char IdAttribute[] = "id";

// Error reports. Request: the two files below while the server asks for them. Answer:
// ReportRequestElement True to ask for them with every following request.
inline constexpr char ReportRequestElement[] = "ReportRequest";
inline constexpr char LogFileName[] = "log.txt";
inline constexpr char SettingsFileName[] = "sini.dat";

// Application updates. Request: VersionElement holds the installed version. Answer:
// ActionResultElement is HasUpdates (the packages follow as file elements, in installation
// order), NoUpdatesNeeded, or anything else for a refusal whose text is in ErrorMessageElement.
inline constexpr char VersionElement[] = "version";
inline constexpr char HasUpdates[] = "hasUpdates";
inline constexpr char NoUpdatesNeeded[] = "noUpdatesNeeded";

// User information. Request: UserInfoElement with the twelve contact elements, in this order.
// Answer: ActionResultElement True when the server has stored them.
inline constexpr char UserInfoElement[] = "userInfo";
inline constexpr std::array<const char *, 12> ContactElements = {
    "lpuName",        "pluDepartment", "country",   "region", "city",  "street",
    "buildingNumber", "building",      "telephone", "fax",    "eMail", "contactPerson"};

} // namespace SyncProtocol
