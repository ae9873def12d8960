// The test guard of the widget kit: answers go in, and whatever the test left over fails it.
#include "support/DialogScript.h"
#include "support/ModalWatchdog.h"

#include <QDialog>
#include <QStringList>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(DialogScript, AnswersBoxesAndFileDialogsInOrder) {
    DialogScript script;
    script.Press(Dialogs::Button::Ok).ChooseFile("/data/answer.in").CancelFile();
    EXPECT_EQ(Dialogs::Show(nullptr, Dialogs::Kind::Error, Dialogs::ErrorCaption(), "Сбой связи",
                            Dialogs::Buttons::OkCancel),
              Dialogs::Button::Ok);
    EXPECT_EQ(Dialogs::OpenFileName(nullptr, "Открыть", "Файлы данных (*.in)", "in"),
              "/data/answer.in");
    EXPECT_EQ(Dialogs::OpenFileName(nullptr, "Открыть", "Файлы данных (*.in)", "in"), QString());
    const QList<Dialogs::Shown> shown = script.Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, "Ошибка");
    EXPECT_EQ(shown[0].buttons, Dialogs::Buttons::OkCancel);
}

TEST(DialogScript, LeftoversFailTheTestWhenTheGuardEnds) {
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript script;
            script.Press(Dialogs::Button::Yes);
        },
        "never opened");
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript script;
            script.ChooseFile("/data/unused.out");
        },
        "never opened");
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript script;
            Dialogs::Question(nullptr, "Вопрос", "Продолжить?");
            script.Shown();
        },
        "without a fitting answer");
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript script;
            Dialogs::SaveFileName(nullptr, "Сохранить", "Файлы данных (*.out)", "out", "a.out");
        },
        "without a fitting answer");
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript script;
            Dialogs::Warning(nullptr, "Непрочитанное предупреждение");
        },
        "message not checked by the test: Непрочитанное предупреждение");
    EXPECT_FALSE(Dialogs::IsScripted());
}

TEST(ModalWatchdog, AnUnexpectedModalWindowFailsTheTestAndIsClosed) {
    EXPECT_NONFATAL_FAILURE(
        {
            ModalWatchdog watchdog;
            QDialog stray;
            stray.setObjectName("Stray");
            stray.setWindowTitle("Stray window");
            stray.exec(); // returns once the watchdog has closed it
        },
        "unexpected modal window \"Stray window\"");
}

TEST(ModalWatchdog, AnnouncedWindowsAreAnsweredInOrderAndMustAllOpen) {
    ModalWatchdog watchdog;
    QDialog first;
    first.setObjectName("First");
    QDialog second;
    second.setObjectName("Second");
    QStringList answered;
    watchdog.Expect("First", [&answered](QWidget *window) {
        answered << window->objectName();
        static_cast<QDialog *>(window)->accept();
    });
    watchdog.Expect("Second", [&answered](QWidget *window) {
        answered << window->objectName();
        static_cast<QDialog *>(window)->reject();
    });
    // The same window opening again is a new answer.
    watchdog.Expect("First", [&answered](QWidget *window) {
        answered << window->objectName();
        static_cast<QDialog *>(window)->reject();
    });
    watchdog.Run([&] {
        EXPECT_EQ(first.exec(), QDialog::Accepted);
        EXPECT_EQ(second.exec(), QDialog::Rejected);
        EXPECT_EQ(first.exec(), QDialog::Rejected);
    });
    EXPECT_EQ(answered, (QStringList{"First", "Second", "First"}));

    EXPECT_NONFATAL_FAILURE(
        {
            ModalWatchdog never;
            never.Expect("Never", [](QWidget *) {});
            never.Run([] {});
        },
        "not every expected dialog opened");
}

} // namespace
