#include "packet/TSyncRequest.h"

#include "packet/SyncProtocol.h"

namespace {

// Blanks between the tags are dropped by the default parse options, so the request starts
// with exactly these six empty elements under the root.
const char kRequestSkeleton[] = R"(<data version="1.0" from="client">
    <appName></appName>
    <userId></userId>
    <sessionId></sessionId>
    <lastSuccessSessionId></lastSuccessSessionId>
    <sessionTimeStamp></sessionTimeStamp>
    <modulesData></modulesData>
</data>)";

} // namespace

TSyncRequest::TSyncRequest() : TSyncData(kRequestSkeleton) {}

void TSyncRequest::SetAppName(const std::string &text) {
    SetHeaderText(SyncProtocol::AppNameElement, text);
}

void TSyncRequest::SetUserId(const std::string &text) {
    SetHeaderText(SyncProtocol::UserIdElement, text);
}

void TSyncRequest::SetSessionTimeStamp(const std::string &text) {
    SetHeaderText(SyncProtocol::SessionTimeStampElement, text);
}

void TSyncRequest::SetLastSuccessSessionId(int32_t id) {
    SetHeaderText(SyncProtocol::LastSuccessSessionIdElement, std::to_string(id));
}

pugi::xml_node TSyncRequest::AddModuleSection(const std::string &typeName) {
    pugi::xml_node modules =
        Document.child(SyncProtocol::Root).child(SyncProtocol::ModulesDataElement);
    const pugi::xml_node existing = modules.find_child_by_attribute(
        SyncProtocol::ModuleElement, SyncProtocol::TypeAttribute, typeName.c_str());
    if (existing)
        modules.remove_child(existing);
    pugi::xml_node section = modules.append_child(typeName.c_str());
    section.append_attribute(SyncProtocol::TypeAttribute).set_value(typeName.c_str());
    return section;
}

std::string TSyncRequest::GetAppName() const {
    return HeaderText(SyncProtocol::AppNameElement);
}

std::string TSyncRequest::GetUserId() const {
    return HeaderText(SyncProtocol::UserIdElement);
}

std::string TSyncRequest::GetSessionTimeStamp() const {
    return HeaderText(SyncProtocol::SessionTimeStampElement);
}

int32_t TSyncRequest::GetLastSuccessSessionId() const {
    return HeaderInteger(SyncProtocol::LastSuccessSessionIdElement);
}

std::vector<pugi::xml_node> TSyncRequest::ModuleSections() const {
    std::vector<pugi::xml_node> sections;
    for (const pugi::xml_node section : ModulesData().children())
        if (section.type() == pugi::node_element)
            sections.push_back(section);
    return sections;
}

pugi::xml_node TSyncRequest::FindModuleSection(const std::string &typeName) const {
    for (const pugi::xml_node section : ModuleSections())
        if (typeName == section.attribute(SyncProtocol::TypeAttribute).value())
            return section;
    return {};
}
