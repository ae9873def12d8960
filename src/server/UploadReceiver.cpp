#include "server/UploadReceiver.h"

#include "server/FileStore.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"

#include <QFile>

#include <httplib.h>

namespace velmora::server {

namespace {

// Text parts are a token or a choice, never more; a form with more of them is no form of ours.
constexpr std::size_t kFieldBytes = 4096;
constexpr std::size_t kFieldCount = 32;

} // namespace

Upload ReceiveUpload(const httplib::Request &request, const httplib::ContentReader &reader,
                     const FileStore &files, const char *field, const UploadLimits &limits,
                     const QString &suffix) {
    Upload upload;
    const int64_t drainLimit = limits.bodyBytes;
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
    std::string *inField = nullptr;
    bool failed = false;
    const bool read = reader(
        [&](const httplib::MultipartFormData &part) {
            inFile = false;
            inField = nullptr;
            // The first part of that name only.
            if (part.name == field && upload.path.isEmpty() && !failed) {
                try {
                    upload.path = files.NewTempFile(suffix);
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
                upload.fileName = QString::fromUtf8(part.filename);
                inFile = true;
            } else if (part.filename.empty() && !upload.fields.count(part.name) &&
                       upload.fields.size() < kFieldCount) {
                inField = &upload.fields[part.name];
            }
            return true;
        },
        [&](const char *data, size_t length) {
            bodyBytes += int64_t(length);
            if (bodyBytes > drainLimit)
                return false;
            if (inField) {
                if (inField->size() + length > kFieldBytes)
                    return false;
                inField->append(data, length);
                return true;
            }
            if (!inFile)
                return true;
            upload.size += int64_t(length);
            if (upload.size > limits.fileBytes) {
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
