#include "support/TemporaryAppDirectory.h"

#include "common/AppDirectory.h"
#include "common/Cp1251.h"

#include <stdexcept>

TemporaryAppDirectory::TemporaryAppDirectory(Start start)
    : previousConfig_(TAppConfig::Instance()) {
    if (!directory_.isValid())
        throw std::runtime_error("no temporary directory: " +
                                 directory_.errorString().toStdString());
    previousDirectory_ = SetApplicationDirectory(directory_.path());
    TAppConfig::Instance().Init();
    if (start == Start::Later)
        TAppConfig::Instance().WriteBool("firstLaunch", false, true);
}

TemporaryAppDirectory::~TemporaryAppDirectory() {
    SetApplicationDirectory(previousDirectory_);
    TAppConfig::Instance() = previousConfig_;
}

QString TemporaryAppDirectory::Path() const {
    return WithTrailingSeparator(directory_.path());
}

std::string TemporaryAppDirectory::AppPath() const {
    return ToCp1251(Path());
}
