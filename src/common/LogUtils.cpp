#include "common/LogUtils.h"

#include "common/Cp1251.h"
#include "common/OutsideText.h"
#include "common/TAppConfig.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <mutex>

std::string DateTimeToStr(const QDateTime &moment) {
    const QLocale locale = QLocale::system();
    // Qt's long time format names the time zone; the program's date texts never carried one.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    const QDateTime local = moment.toLocalTime();
    return ToCp1251(locale.toString(local.date(), locale.dateFormat(QLocale::ShortFormat)) + " " +
                    locale.toString(local.time(), timeFormat.trimmed()));
}

void WriteLog(int level, const std::string &message) {
    if (level < 0)
        return;
    // The HTTP worker logs too; one lock and one write per line keep lines whole.
    static std::mutex logMutex;
    // One entry, one line: a message often carries a text from outside (a module type, a server's
    // status line, a package's name), and a line break in it would start a forged entry of its
    // own in the log that travels to the support server as the error report.
    const std::string line =
        DateTimeToStr(QDateTime::currentDateTime()) + " " + EscapeControls(message) + "\r\n";
    std::lock_guard<std::mutex> lock(logMutex);
    QFile file(FromCp1251(TAppConfig::Instance().AppPath + "log.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line.data(), static_cast<qint64>(line.size()));
}
