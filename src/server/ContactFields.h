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
    // The heading of the staff's web pages (UTF-8).
    const char *label;
};

inline constexpr std::array<ContactField, kContactFieldCount> kContactFields = {{
    {"lpu_name", "organisation", "Организация"},
    {"department", "department", "Отделение"},
    {"country", "country", "Страна"},
    {"region", "region", "Регион"},
    {"city", "city", "Город"},
    {"street", "street", "Улица"},
    {"building_number", "building number", "Дом"},
    {"building", "building", "Корпус"},
    {"telephone", "telephone", "Телефон"},
    {"fax", "fax", "Факс"},
    {"email", "e-mail", "Электронная почта"},
    {"contact_person", "contact person", "Контактное лицо"},
}};

// Places of the fields the lists show.
enum ContactIndex {
    kOrganisation = 0,
    kDepartment = 1,
    kCity = 4,
    kContactPerson = 11,
};

using ContactValues = std::array<QString, kContactFieldCount>;

// The column list "lpu_name, department, ..." for SQL statements.
QString ContactColumnList();

} // namespace velmora::server
