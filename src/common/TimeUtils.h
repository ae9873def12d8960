#pragma once

#include <QDateTime>
#include <cstdint>

// Seconds since 1970-01-01 00:00 counted on the local wall clock (not UTC).
int64_t UnixTimeNow();
// The same for a given moment (its local date and time), rounded to the nearest second.
int64_t UnixTimeOf(const QDateTime &moment);
