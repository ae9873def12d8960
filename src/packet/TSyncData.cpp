#include "packet/TSyncData.h"

#include "common/Convert.h"
#include "packet/Decimal.h"
#include "packet/SyncProtocol.h"

#include <cstring>

TSyncData::TSyncData(const char *skeleton) {
    Document.load_string(skeleton);
}

std::string TSyncData::ChildText(const pugi::xml_node &parent, const char *name) {
    return parent.child(name).text().get();
}

pugi::xml_node TSyncData::AppendChildText(pugi::xml_node parent, const char *name,
                                          const std::string &text) {
    pugi::xml_node child = parent.append_child(name);
    child.append_child(pugi::node_pcdata).set_value(text.c_str());
    return child;
}

int32_t TSyncData::FileId(const pugi::xml_node &file) {
    int32_t id = 0;
    return ParseDecimal(file.attribute(SyncProtocol::IdAttribute).value(), id) ? id : 0;
}

bool TSyncData::IsUserId(const std::string &text) {
    if (text.empty() || text.size() > MaxUserIdLength)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

std::string TSyncData::HeaderText(const char *name) const {
    return ChildText(Document.document_element(), name);
}

int32_t TSyncData::HeaderInteger(const char *name) const {
    // Only a plain decimal number identifies a session: the value is stored and sent back, and
    // a lenient reading ("0x10", " 7") would store a number the other end never gave.
    const std::string text = HeaderText(name);
    int32_t value = 0;
    if (!ParseDecimal(text, value))
        ThrowNotInteger(text);
    return value;
}

void TSyncData::SetHeaderText(const char *name, const std::string &text) {
    pugi::xml_node root = Document.child(SyncProtocol::Root);
    if (!root)
        root = Document.append_child(SyncProtocol::Root);
    pugi::xml_node element = root.child(name);
    if (!element)
        element = root.insert_child_before(name, root.child(SyncProtocol::ModulesDataElement));
    if (!element)
        element = root.append_child(name);
    element.text().set(text.c_str());
}

pugi::xml_node TSyncData::ModulesData() const {
    const pugi::xml_node root = Document.document_element();
    return std::strcmp(root.name(), SyncProtocol::Root) == 0
               ? root.child(SyncProtocol::ModulesDataElement)
               : pugi::xml_node();
}
