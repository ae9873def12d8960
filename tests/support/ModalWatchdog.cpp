#include "support/ModalWatchdog.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

ModalWatchdog::ModalWatchdog() {
    connect(&timer_, &QTimer::timeout, this, &ModalWatchdog::Check);
    timer_.start(5);
}

void ModalWatchdog::Run(const std::function<void()> &command) {
    command();
    EXPECT_EQ(next_, steps_.size()) << "not every expected dialog opened";
}

void ModalWatchdog::Check() {
    // A window answered once may open again later (the section dialog is kept for the run).
    if (answered_ != nullptr && !answered_->isVisible())
        answered_ = nullptr;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == answered_)
        return;
    if (!expected_.isEmpty() && modal->objectName() == expected_)
        return;
    if (next_ < steps_.size() && modal->objectName() == steps_[next_].first) {
        answered_ = modal;
        steps_[next_++].second(modal);
        return;
    }
    ADD_FAILURE() << "unexpected modal window \"" << modal->windowTitle().toStdString() << "\" ("
                  << modal->metaObject()->className() << ", " << modal->objectName().toStdString()
                  << ")";
    // A dialog's exec() ends with reject() even where the close box is refused.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}
