#pragma once

#include <QString>

class QFontMetrics;

// A plain text as a tooltip that wraps at maxWidth pixels: a tooltip wraps only rich text, and
// then into a narrow column unless it is given a width. The text is escaped, so whatever it holds
// is shown as the characters it is; its line breaks stay.
QString WrappedTooltip(const QString &plain, const QFontMetrics &metrics, int maxWidth = 480);
