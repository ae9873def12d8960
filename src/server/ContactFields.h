#pragma once

#include <QString>

#include <array>

namespace velmora::server {

// The twelve contact fields of an installation, in the order the client sends them, as columns
// of the table contacts and as headings of the staff's lists.
constexpr int kContactFieldCount = 12;

struct ContactField {
    const char *column;
    const char *heading;
};

inline constexpr std::array<ContactField, kContactFieldCount> kContactFields = {{
    {"lpu_name", "organisation"},
    {"department", "department"},
    {"country", "country"},
    {"region", "region"},
    {"city", "city"},
    {"street", "street"},
    {"building_number", "building number"},
    {"building", "building"},
    {"telephone", "telephone"},
    {"fax", "fax"},
    {"email", "e-mail"},
    {"contact_person", "contact person"},
}};

using ContactValues = std::array<QString, kContactFieldCount>;

// The column list "lpu_name, department, ..." for SQL statements.
QString ContactColumnList();

} // namespace velmora::server
