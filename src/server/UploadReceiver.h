#pragma once

#include <QString>

#include <cstdint>

namespace httplib {
struct Request;
class ContentReader;
} // namespace httplib

namespace velmora::server {

class FileStore;

// One file part of a multipart form, streamed to a temporary file as it arrives; never held in
// memory whole. Used by the exchange endpoint and the web form.
struct Upload {
    // The received file in the temporary folder ("" when none arrived); the caller removes it.
    QString path;
    int64_t size = 0;
    // The part held more than the limit: it was read to its end and dropped, so that the client,
    // which sends its whole request before it reads the answer, gets the answer.
    bool tooLarge = false;
    // The body was abandoned: more than twice the limit, a broken connection or a full disk. The
    // connection cannot carry an answer any more.
    bool aborted = false;
};

// Receives the part named `field` of a multipart POST into a new temporary file of `files`;
// other parts are read and dropped. A body that is not multipart gives no file.
Upload ReceiveUpload(const httplib::Request &request, const httplib::ContentReader &reader,
                     const FileStore &files, const char *field, int64_t maxBytes);

} // namespace velmora::server
