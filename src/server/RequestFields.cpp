#include "server/RequestFields.h"

#include <QByteArray>

#include <httplib.h>

namespace velmora::server {

namespace {

QString Decode(std::string text) {
    for (char &c : text)
        if (c == '+')
            c = ' ';
    return QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)));
}

} // namespace

FormFields FormFields::Parse(const std::string &body) {
    FormFields fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            const QString name = Decode(pair.substr(0, equals));
            const QString value =
                equals == std::string::npos ? QString() : Decode(pair.substr(equals + 1));
            fields.values_.emplace(name, value);
        }
        start = end + 1;
    }
    return fields;
}

FormFields FormFields::FromParts(const std::map<std::string, std::string> &parts) {
    FormFields fields;
    for (const auto &[name, value] : parts)
        fields.values_.emplace(QString::fromUtf8(name), QString::fromUtf8(value));
    return fields;
}

QString FormFields::Value(const char *name) const {
    const auto found = values_.find(QString::fromUtf8(name));
    return found == values_.end() ? QString() : found->second;
}

bool FormFields::Has(const char *name) const {
    return values_.count(QString::fromUtf8(name)) > 0;
}

std::optional<FormFields> ReadForm(const httplib::Request &request,
                                   const httplib::ContentReader &reader, std::size_t maxBytes) {
    if (request.has_header("Content-Length") &&
        request.get_header_value<uint64_t>("Content-Length") > maxBytes)
        return std::nullopt;
    if (request.is_multipart_form_data())
        return std::nullopt;
    std::string body;
    const bool read = reader([&](const char *data, size_t length) {
        if (body.size() + length > maxBytes)
            return false;
        body.append(data, length);
        return true;
    });
    if (!read)
        return std::nullopt;
    return FormFields::Parse(body);
}

QString QueryValue(const httplib::Request &request, const char *name) {
    // The library has decoded the query already.
    return request.has_param(name) ? QString::fromUtf8(request.get_param_value(name)) : QString();
}

QString CookieValue(const httplib::Request &request, const char *name) {
    const std::string wanted = name;
    for (std::size_t i = 0; i < request.get_header_value_count("Cookie"); ++i) {
        const std::string header = request.get_header_value("Cookie", i);
        std::size_t start = 0;
        while (start < header.size()) {
            std::size_t end = header.find(';', start);
            if (end == std::string::npos)
                end = header.size();
            std::size_t first = header.find_first_not_of(' ', start);
            if (first < end) {
                const std::size_t equals = header.find('=', first);
                if (equals < end && header.compare(first, equals - first, wanted) == 0 &&
                    equals - first == wanted.size())
                    return QString::fromLatin1(header.substr(equals + 1, end - equals - 1))
                        .trimmed();
            }
            start = end + 1;
        }
    }
    return QString();
}

} // namespace velmora::server
