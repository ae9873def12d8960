#include "support/DialogScript.h"

#include <gtest/gtest.h>

DialogScript::DialogScript() {
    Dialogs::SetScripted(true);
}

DialogScript::~DialogScript() {
    for (const Dialogs::Shown &shown : Dialogs::TakeShown())
        ADD_FAILURE() << "message not checked by the test: " << shown.text.toStdString();
    EXPECT_EQ(Dialogs::PendingAnswers(), 0) << "answers queued for boxes or file dialogs that "
                                               "never opened";
    EXPECT_EQ(Dialogs::UnansweredQuestions(), 0)
        << "boxes or file dialogs without a fitting answer queued";
    Dialogs::SetScripted(false);
}

DialogScript &DialogScript::Press(Dialogs::Button button) {
    Dialogs::QueueButton(button);
    return *this;
}

DialogScript &DialogScript::ChooseFile(const QString &path) {
    Dialogs::QueueFileName(path);
    return *this;
}

DialogScript &DialogScript::CancelFile() {
    Dialogs::QueueFileName(QString());
    return *this;
}

QList<Dialogs::Shown> DialogScript::Shown() {
    return Dialogs::TakeShown();
}
