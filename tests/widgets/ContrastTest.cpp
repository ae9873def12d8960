// Contrast ratios as the legibility guidelines define them, checked against known values.
#include "widgets/Contrast.h"

#include <gtest/gtest.h>

namespace {

TEST(Contrast, RatiosMatchKnownValuesAndTheReadableTextColourIsTheBetterOne) {
    struct Case {
        QColor first, second;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(118, 118, 118), Qt::white, 4.54}, // the lightest grey that passes on white
        {QColor(31, 118, 34), Qt::black, 3.67},   // the strip's green: black fails
        {QColor(31, 118, 34), Qt::white, 5.72},
        {Qt::red, Qt::red, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first.name().toStdString() + " on " + c.second.name().toStdString());
        EXPECT_NEAR(ContrastRatio(c.first, c.second), c.ratio, 0.01);
    }
    EXPECT_EQ(ReadableTextOn(QColor(31, 118, 34)), QColor(Qt::white));
    EXPECT_EQ(ReadableTextOn(QColor(200, 200, 200)), QColor(Qt::black));
    EXPECT_EQ(ReadableTextOn(QColor(Qt::darkBlue)), QColor(Qt::white));
}

} // namespace
