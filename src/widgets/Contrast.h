#pragma once

#include <QColor>

// Legibility of text on a coloured background, measured as the contrast ratio of the two colours'
// relative luminances (1:1 for equal colours up to 21:1 for black on white). Small text needs at
// least MinimumTextContrast to be read comfortably, also by tired or weaker eyes.
inline constexpr double MinimumTextContrast = 4.5;

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(const QColor &colour);
// The contrast ratio of two colours, 1 to 21, whichever of them is the lighter.
double ContrastRatio(const QColor &first, const QColor &second);
// Black or white, whichever reads better on the background.
QColor ReadableTextOn(const QColor &background);
