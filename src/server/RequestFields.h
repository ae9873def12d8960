#pragma once

#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace httplib {
struct Request;
class ContentReader;
} // namespace httplib

namespace velmora::server {

// The fields of a posted form, as text.
class FormFields {
public:
    FormFields() = default;
    // An application/x-www-form-urlencoded body ("a=1&b=%D0%B0+b"); the first value of a name
    // counts. Bytes that are no UTF-8 become U+FFFD.
    static FormFields Parse(const std::string &body);
    // The short text parts of a multipart form (Upload::fields).
    static FormFields FromParts(const std::map<std::string, std::string> &parts);

    // The value of a field, "" when it was not sent.
    QString Value(const char *name) const;
    bool Has(const char *name) const;

private:
    std::map<QString, QString> values_;
};

// Reads a urlencoded form body of at most maxBytes: nothing when it is larger (the rest is left
// unread) or is no such form.
std::optional<FormFields> ReadForm(const httplib::Request &request,
                                   const httplib::ContentReader &reader, std::size_t maxBytes);

// A value of the address's query, as text ("" when absent).
QString QueryValue(const httplib::Request &request, const char *name);

// The value of a cookie the request carries ("" when absent).
QString CookieValue(const httplib::Request &request, const char *name);

} // namespace velmora::server
