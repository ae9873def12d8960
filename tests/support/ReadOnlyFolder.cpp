#include "support/ReadOnlyFolder.h"

#include <QFile>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The capabilities that let root write where the permissions forbid it. Capabilities belong to a
// thread, so only the calling thread is affected.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool SetOverrides(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (on)
        data[0].effective |= kOverrides & data[0].permitted;
    else
        data[0].effective &= ~kOverrides;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString &folder) : folder_(folder) {
    struct stat status {};
    if (stat(QFile::encodeName(folder_).constData(), &status) == 0)
        mode_ = status.st_mode & 07777;
    chmod(QFile::encodeName(folder_).constData(), mode_ & ~mode_t(0222));
    if (geteuid() == 0)
        capabilityDropped_ = SetOverrides(false);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (capabilityDropped_)
        SetOverrides(true);
    chmod(QFile::encodeName(folder_).constData(), mode_);
}

bool ReadOnlyFolder::IsEffective() const {
    QFile probe(folder_ + QStringLiteral("/.write-probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        return false;
    }
    return true;
}
