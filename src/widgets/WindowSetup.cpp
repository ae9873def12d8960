#include "widgets/WindowSetup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void SetFixedBorder(QWidget &window, Qt::WindowType type, TitleButtons buttons) {
    // CustomizeWindowHint makes the title bar hold exactly the hints given here; without it
    // window managers fall back to their own choice of buttons, maximise included.
    Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (buttons == TitleButtons::MinimiseAndClose)
        flags |= Qt::WindowMinimizeButtonHint;
    window.setWindowFlags(flags);
}

QFont ProgramFont() {
    return FontOf(QStringLiteral("Times New Roman"), 16);
}

QFont FontOf(const QString &family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

void SetUpFixedWindow(QWidget &window, const FixedWindow &look) {
    SetFixedBorder(window, look.type, look.buttons);
    window.setFont(look.font);
    window.setFixedSize(look.size);
}

void CentreOnScreen(QWidget &window, const QScreen *screen) {
    if (screen == nullptr)
        screen = window.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
        window.move(screen->availableGeometry().center() - window.rect().center());
}
