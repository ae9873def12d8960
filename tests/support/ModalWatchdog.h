#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

// Fails the running test at once instead of letting it hang when a modal window opens that the
// test did not announce: the window is recorded as a failure and closed. A test announces a modal
// window by its object name, either to handle it itself (Expect(name)) or to have it answered
// here, in order (Expect(name, step), then Run). Message boxes and file dialogs of the widget kit
// open no window in a scripted run (DialogScript); this catches every other one.
class ModalWatchdog : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void(QWidget *)>;

    ModalWatchdog();

    // A modal window of this name is the test's own business.
    void Expect(const QString &objectName) { expected_ = objectName; }
    // The next modal window must have this name; the step answers it (presses a button, closes
    // it, ...).
    void Expect(const QString &objectName, Step step) {
        steps_.emplace_back(objectName, std::move(step));
    }
    // Runs `command`, which opens the announced modal windows, and checks once it is done that
    // every one of them opened.
    void Run(const std::function<void()> &command);

private:
    void Check();

    QTimer timer_;
    QString expected_;
    std::vector<std::pair<QString, Step>> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> answered_;
};
