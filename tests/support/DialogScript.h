#pragma once

#include "widgets/Dialogs.h"

#include <QList>
#include <QString>

// Scripts the widget kit's message boxes and file dialogs (widgets/Dialogs.h) for its lifetime:
// no box or file dialog opens, every box is recorded, and boxes with a choice and file dialogs
// take the answers queued here, in order. On destruction it fails the test for every queued answer
// left untaken, for every box with a choice or file dialog that found no fitting answer, and for
// every box the test did not take with Shown(). Other modal windows are ModalWatchdog's business.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // The button that answers the next box with a choice.
    DialogScript &Press(Dialogs::Button button);
    // The path that the next file dialog returns.
    DialogScript &ChooseFile(const QString &path);
    // The next file dialog is cancelled.
    DialogScript &CancelFile();

    // The boxes shown since the last call, oldest first.
    QList<Dialogs::Shown> Shown();
    // The folder the last file dialog started in.
    QString LastDirectory() const { return Dialogs::LastDirectory(); }
};
