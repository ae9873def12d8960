#pragma once

#include "widgets/WindowSetup.h"

#include <QFont>
#include <QStringList>

// The font of the support forms: "MS Sans Serif" where it exists, else a sans serif of the same
// width. The forms' edits and captions are placed for that width; the wider default sans serif of
// most systems would push captions into the edits beside them.
inline QFont SupportFont(int pixelSize) {
    QFont font = FontOf(QStringLiteral("MS Sans Serif"), pixelSize);
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    return font;
}
