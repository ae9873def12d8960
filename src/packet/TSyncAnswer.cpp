#include "packet/TSyncAnswer.h"

#include "packet/SyncProtocol.h"

namespace {

// The answer's header elements, all empty, in the order the server writes them.
const char kAnswerSkeleton[] = R"(<data version="1.0" from="server">
    <actionResult></actionResult>
    <errorMessage></errorMessage>
    <sessionId></sessionId>
    <sessionTimeStamp></sessionTimeStamp>
    <userId></userId>
    <modulesData></modulesData>
</data>)";

} // namespace

TSyncAnswer::TSyncAnswer() : TSyncData(kAnswerSkeleton) {}

void TSyncAnswer::SetActionResult(bool accepted) {
    SetHeaderText(SyncProtocol::ActionResultElement,
                  accepted ? SyncProtocol::True : SyncProtocol::False);
}

void TSyncAnswer::SetErrorMessage(const std::string &text) {
    SetHeaderText(SyncProtocol::ErrorMessageElement, text);
}

void TSyncAnswer::SetSessionId(int32_t id) {
    SetHeaderText(SyncProtocol::SessionIdElement, std::to_string(id));
}

void TSyncAnswer::SetSessionTimeStamp(const std::string &text) {
    SetHeaderText(SyncProtocol::SessionTimeStampElement, text);
}

void TSyncAnswer::SetUserId(const std::string &text) {
    SetHeaderText(SyncProtocol::UserIdElement, text);
}

pugi::xml_node TSyncAnswer::AddModuleSection(const std::string &typeName) {
    pugi::xml_node section = Document.child(SyncProtocol::Root)
                                 .child(SyncProtocol::ModulesDataElement)
                                 .append_child(SyncProtocol::ModuleElement);
    section.append_attribute(SyncProtocol::TypeAttribute).set_value(typeName.c_str());
    return section;
}

bool TSyncAnswer::ActionSucceeded() const {
    return HeaderText(SyncProtocol::ActionResultElement) == SyncProtocol::True;
}

std::string TSyncAnswer::GetErrorMessage() const {
    return HeaderText(SyncProtocol::ErrorMessageElement);
}

std::string TSyncAnswer::GetSessionTimeStamp() const {
    return HeaderText(SyncProtocol::SessionTimeStampElement);
}

std::string TSyncAnswer::GetUserId() const {
    return HeaderText(SyncProtocol::UserIdElement);
}

int32_t TSyncAnswer::GetSessionId() const {
    return HeaderInteger(SyncProtocol::SessionIdElement);
}

pugi::xml_object_range<pugi::xml_named_node_iterator> TSyncAnswer::ModuleSections() const {
    return ModulesData().children(SyncProtocol::ModuleElement);
}
