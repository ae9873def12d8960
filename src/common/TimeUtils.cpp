#include "common/TimeUtils.h"

#include <cmath>

int64_t UnixTimeOf(const QDateTime &moment) {
    // Seconds of the local wall clock, as if local time were UTC.
    const QDateTime local = moment.toLocalTime();
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    return static_cast<int64_t>(std::llround(asUtc.toMSecsSinceEpoch() / 1000.0));
}

int64_t UnixTimeNow() {
    return UnixTimeOf(QDateTime::currentDateTime());
}
