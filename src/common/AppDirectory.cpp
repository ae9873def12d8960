#include "common/AppDirectory.h"

#include <QCoreApplication>
#include <QDir>

#include <utility>

namespace {

QString &OverriddenDirectory() {
    static QString directory;
    return directory;
}

} // namespace

QString ApplicationDirectory() {
    if (!OverriddenDirectory().isEmpty())
        return OverriddenDirectory();
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString SetApplicationDirectory(const QString &directory) {
    return std::exchange(OverriddenDirectory(),
                         directory.isEmpty() ? QString()
                                             : WithTrailingSeparator(QDir::cleanPath(directory)));
}

QString WithTrailingSeparator(QString directory) {
    if (!directory.isEmpty() && !directory.endsWith(QLatin1Char('/')) &&
        !directory.endsWith(QDir::separator()))
        directory += QLatin1Char('/');
    return directory;
}
