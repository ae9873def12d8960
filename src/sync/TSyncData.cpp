#include "sync/TSyncData.h"

#include "common/Exceptions.h"

#include <charconv>
#include <cstring>

namespace {

// Blanks between the tags are dropped by the default parse options, so the request starts
// with exactly these six empty elements under the root.
const char kRequestTemplate[] = R"(<data version="1.0" from="client">
    <appName></appName>
    <userId></userId>
    <sessionId></sessionId>
    <lastSuccessSessionId></lastSuccessSessionId>
    <sessionTimeStamp></sessionTimeStamp>
    <modulesData></modulesData>
</data>)";

} // namespace

TSyncData::TSyncData() {
    Document.load_string(kRequestTemplate);
}

void TSyncData::AppendText(const char *element, const std::string &text) {
    Document.child("data").child(element).append_child(pugi::node_pcdata).set_value(text.c_str());
}

void TSyncData::SetAppName(const std::string &text) {
    AppendText("appName", text);
}

void TSyncData::SetUserId(const std::string &text) {
    AppendText("userId", text);
}

void TSyncData::SetSessionTimeStamp(const std::string &text) {
    AppendText("sessionTimeStamp", text);
}

void TSyncData::SetLastSuccessSessionId(int32_t id) {
    AppendText("lastSuccessSessionId", std::to_string(id));
}

pugi::xml_node TSyncData::AddModuleSection(const std::string &typeName) {
    pugi::xml_node modules = Document.child("data").child("modulesData");
    const pugi::xml_node existing =
        modules.find_child_by_attribute("module", "type", typeName.c_str());
    if (existing)
        modules.remove_child(existing);
    pugi::xml_node section = modules.append_child(typeName.c_str());
    section.append_attribute("type").set_value(typeName.c_str());
    return section;
}

std::string TSyncData::ChildText(const pugi::xml_node &parent, const char *name) {
    return parent.child(name).text().get();
}

std::string TSyncData::HeaderText(const char *name) const {
    return ChildText(Document.document_element(), name);
}

bool TSyncData::ActionSucceeded() const {
    return HeaderText("actionResult") == "true";
}

std::string TSyncData::GetErrorMessage() const {
    return HeaderText("errorMessage");
}

std::string TSyncData::GetSessionTimeStamp() const {
    return HeaderText("sessionTimeStamp");
}

std::string TSyncData::GetUserId() const {
    return HeaderText("userId");
}

namespace {

// A plain decimal integer of 32 bits, optionally negative; nothing else.
bool ParseDecimal(const std::string &text, int32_t &value) {
    const char *first = text.data();
    const char *last = text.data() + text.size();
    const char *digits = first != last && *first == '-' ? first + 1 : first;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    return digits != last && *digits >= '0' && *digits <= '9' && error == std::errc() &&
           end == last;
}

} // namespace

int32_t TSyncData::FileId(const pugi::xml_node &file) {
    int32_t id = 0;
    return ParseDecimal(file.attribute("id").value(), id) ? id : 0;
}

int32_t TSyncData::GetSessionId() const {
    const std::string text = HeaderText("sessionId");
    // Only a plain decimal number identifies a session: the value is stored and sent back, and
    // a lenient reading ("0x10", " 7") would store a number the server never gave.
    int32_t value = 0;
    if (!ParseDecimal(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

pugi::xml_object_range<pugi::xml_named_node_iterator> TSyncData::ModuleSections() const {
    const pugi::xml_node root = Document.document_element();
    const pugi::xml_node modules =
        std::strcmp(root.name(), "data") == 0 ? root.child("modulesData") : pugi::xml_node();
    return modules.children("module");
}
