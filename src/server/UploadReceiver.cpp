#include "server/UploadReceiver.h"

#include "server/FileStore.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"

#include <QFile>

#include <httplib.h>

namespace velmora::server {

Upload ReceiveUpload(const httplib::Request &request, const httplib::ContentReader &reader,
                     const FileStore &files, const char *field, int64_t maxBytes) {
    Upload upload;
    // What is read and dropped beyond the limit is bounded as well; a client that sends more is
    // cut off.
    const int64_t drainLimit = maxBytes * 2;
    if (request.has_header("Content-Length") &&
        request.get_header_value<uint64_t>("Content-Length") > uint64_t(drainLimit)) {
        upload.tooLarge = true;
        upload.aborted = true;
        return upload;
    }
    int64_t bodyBytes = 0;
    if (!request.is_multipart_form_data()) {
        reader([&](const char *, size_t length) {
            bodyBytes += int64_t(length);
            return bodyBytes <= drainLimit;
        });
        upload.aborted = bodyBytes > drainLimit;
        upload.tooLarge = upload.aborted;
        return upload;
    }

    QFile file;
    bool inFile = false;
    bool failed = false;
    const bool read = reader(
        [&](const httplib::MultipartFormData &part) {
            inFile = false;
            // The first part of that name only.
            if (part.name == field && upload.path.isEmpty() && !failed) {
                try {
                    upload.path = files.NewTempFile(QStringLiteral(".out"));
                } catch (const ServerError &error) {
                    LogError(QString::fromStdString(error.what()));
                    failed = true;
                    return false;
                }
                file.setFileName(upload.path);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    LogError(
                        QStringLiteral("cannot write %1: %2").arg(upload.path, file.errorString()));
                    failed = true;
                    return false;
                }
                inFile = true;
            }
            return true;
        },
        [&](const char *data, size_t length) {
            bodyBytes += int64_t(length);
            if (bodyBytes > drainLimit)
                return false;
            if (!inFile)
                return true;
            upload.size += int64_t(length);
            if (upload.size > maxBytes) {
                upload.tooLarge = true;
                inFile = false;
                file.close();
                QFile::remove(upload.path);
                return true;
            }
            if (file.write(data, qint64(length)) != qint64(length)) {
                LogError(
                    QStringLiteral("cannot write %1: %2").arg(upload.path, file.errorString()));
                failed = true;
                return false;
            }
            return true;
        });
    file.close();
    if (!read || failed) {
        upload.aborted = true;
        upload.tooLarge = upload.tooLarge || bodyBytes > drainLimit;
    }
    if ((upload.aborted || upload.tooLarge) && !upload.path.isEmpty()) {
        QFile::remove(upload.path);
        upload.path.clear();
    }
    return upload;
}

} // namespace velmora::server
