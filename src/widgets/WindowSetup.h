#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <Qt>

class QScreen;
class QWidget;

// The set-up every fixed-size window of both programs shares: its font, a single fixed border and
// its place in the middle of the screen.

// The buttons of a fixed window's title bar besides the system menu. None of them is a maximise
// button: a window of fixed size has nothing to maximise.
enum class TitleButtons { Close, MinimiseAndClose };

// A single fixed border: title bar, system menu and the given buttons, and no maximise button
// under any window manager. `type` is Qt::Window for a top-level window, Qt::Dialog for a dialog
// or a message box.
void SetFixedBorder(QWidget &window, Qt::WindowType type, TitleButtons buttons);

// The font of the program's windows: "Times New Roman" at 16 pixels.
QFont ProgramFont();
QFont FontOf(const QString &family, int pixelSize);

// A fixed-size window: border, font and size.
struct FixedWindow {
    Qt::WindowType type;
    TitleButtons buttons;
    QFont font;
    QSize size; // inside the border
};
void SetUpFixedWindow(QWidget &window, const FixedWindow &look);

// Moves the window to the middle of the screen's available area: the given screen, else the
// window's own, else the primary one.
void CentreOnScreen(QWidget &window, const QScreen *screen = nullptr);
