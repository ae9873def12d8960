#include "common/MappedFile.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"

namespace {

// What an empty file maps to: QFile cannot map nothing, yet a function over bytes wants a pointer.
const unsigned char kNothing[1] = {0};

} // namespace

MappedFile::MappedFile(const std::string &path, int64_t maxBytes)
    : MappedFile(FromCp1251(path), maxBytes) {}

MappedFile::MappedFile(const QString &path, int64_t maxBytes) : file_(path) {
    const auto fail = [&](const QString &reason) {
        throw EFOpenError("Cannot open file \"" + ToCp1251(path) + "\". " + ToCp1251(reason));
    };
    if (!file_.open(QIODevice::ReadOnly))
        fail(file_.errorString());
    size_ = file_.size();
    if (size_ > maxBytes)
        fail(QStringLiteral("It holds %1 bytes, more than the %2 allowed.")
                 .arg(size_)
                 .arg(maxBytes));
    if (size_ == 0) {
        data_ = kNothing;
        return;
    }
    data_ = file_.map(0, size_);
    if (!data_)
        fail(file_.errorString());
    mapped_ = true;
}

MappedFile::~MappedFile() {
    if (mapped_)
        file_.unmap(const_cast<unsigned char *>(data_));
}
