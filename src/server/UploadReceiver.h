#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <string>

namespace httplib {
struct Request;
class ContentReader;
} // namespace httplib

namespace velmora::server {

class FileStore;

// One file part of a multipart form, streamed to a temporary file as it arrives; never held in
// memory whole. Used by the exchange endpoint, the web form and the staff's package upload.
struct Upload {
    // The received file in the temporary folder ("" when none arrived); the caller removes it.
    QString path;
    int64_t size = 0;
    // The name the sender gave the file (as sent: a path or anything else; never trust it).
    QString fileName;
    // The form's short text parts (a CSRF token, say), by name; the first of each name.
    std::map<std::string, std::string> fields;
    // The part held more than the limit: nothing of it was kept. The body was read to its end
    // when it stayed within the body limit, so that a client that sends its whole request before
    // it reads the answer (the program) gets the answer.
    bool tooLarge = false;
    // The body was abandoned unread: larger than the body limit (by its Content-Length, before
    // a byte of it was read, or while it arrived), a broken connection or a full disk. The
    // connection cannot carry another request.
    bool aborted = false;
};

struct UploadLimits {
    // The most the file part may hold.
    int64_t fileBytes = 0;
    // The most of the body that is read at all; beyond it the upload is abandoned.
    int64_t bodyBytes = 0;
};

// Receives the part named `field` of a multipart POST into a new temporary file of `files`
// (its name ending in suffix); other file parts are read and dropped, short text parts kept in
// fields. A body that is not multipart gives no file.
Upload ReceiveUpload(const httplib::Request &request, const httplib::ContentReader &reader,
                     const FileStore &files, const char *field, const UploadLimits &limits,
                     const QString &suffix = QStringLiteral(".out"));

} // namespace velmora::server
