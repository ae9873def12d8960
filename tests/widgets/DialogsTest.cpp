// The message boxes and file dialogs of the widget kit: what a scripted run records and answers,
// and the real boxes and dialogs answered through their buttons.
#include "widgets/Dialogs.h"
#include "support/ModalWatchdog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Button = Dialogs::Button;
using Buttons = Dialogs::Buttons;
using Kind = Dialogs::Kind;

// A scripted run for one test, with the raw calls of the kit (DialogScript would fail the
// unanswered cases that are checked here on purpose).
class ScriptedDialogs : public ::testing::Test {
protected:
    void SetUp() override { Dialogs::SetScripted(true); }
    void TearDown() override { Dialogs::SetScripted(false); }
};

TEST_F(ScriptedDialogs, BoxesAreRecordedAndAnsweredFromTheQueue) {
    struct Case {
        const char *name;
        Buttons buttons;
        std::optional<Button> queued;
        Button returned;
        int unanswered;
    };
    const Case cases[] = {
        {"OK box needs no answer", Buttons::Ok, std::nullopt, Button::Ok, 0},
        {"OK pressed", Buttons::OkCancel, Button::Ok, Button::Ok, 0},
        {"Cancel pressed", Buttons::OkCancel, Button::Cancel, Button::Cancel, 0},
        {"OK/Cancel without answer", Buttons::OkCancel, std::nullopt, Button::Cancel, 1},
        {"Yes to an OK/Cancel box", Buttons::OkCancel, Button::Yes, Button::Cancel, 1},
        {"Yes pressed", Buttons::YesNo, Button::Yes, Button::Yes, 0},
        {"No pressed", Buttons::YesNo, Button::No, Button::No, 0},
        {"Yes/No without answer", Buttons::YesNo, std::nullopt, Button::No, 1},
        {"OK to a Yes/No box", Buttons::YesNo, Button::Ok, Button::No, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs::SetScripted(true);
        if (c.queued)
            Dialogs::QueueButton(*c.queued);
        EXPECT_EQ(
            Dialogs::Show(nullptr, Kind::Warning, Dialogs::WarningCaption(), "Текст", c.buttons),
            c.returned);
        EXPECT_EQ(Dialogs::UnansweredQuestions(), c.unanswered);
        EXPECT_EQ(Dialogs::PendingAnswers(), 0);
        const QList<Dialogs::Shown> shown = Dialogs::TakeShown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, Kind::Warning);
        EXPECT_EQ(shown[0].caption, "Предупреждение");
        EXPECT_EQ(shown[0].text, "Текст");
        EXPECT_EQ(shown[0].buttons, c.buttons);
    }
}

TEST_F(ScriptedDialogs, ShortcutsCarryTheirCaptionsAndOkBoxesLeaveTheQueueAlone) {
    Dialogs::QueueAnswer(true);
    Dialogs::Message(nullptr, "сообщение");
    Dialogs::Error(nullptr, "ошибка");
    Dialogs::Warning(nullptr, "предупреждение");
    EXPECT_EQ(Dialogs::PendingAnswers(), 1); // boxes with OK only took nothing
    EXPECT_TRUE(Dialogs::Question(nullptr, "Вопрос", "Продолжить?"));
    EXPECT_FALSE(Dialogs::Question(nullptr, "Вопрос", "Ещё раз?")); // nothing queued: No
    EXPECT_EQ(Dialogs::UnansweredQuestions(), 1);

    const QList<Dialogs::Shown> shown = Dialogs::TakeShown();
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0].kind, Kind::Message);
    EXPECT_EQ(shown[0].caption, QCoreApplication::applicationName());
    EXPECT_EQ(shown[1].kind, Kind::Error);
    EXPECT_EQ(shown[1].caption, "Ошибка");
    EXPECT_EQ(shown[2].kind, Kind::Warning);
    EXPECT_EQ(shown[2].caption, "Предупреждение");
    EXPECT_EQ(shown[3].kind, Kind::Question);
    EXPECT_EQ(shown[3].caption, "Вопрос");
    EXPECT_EQ(shown[3].buttons, Buttons::YesNo);
    EXPECT_TRUE(Dialogs::TakeShown().isEmpty());
}

TEST_F(ScriptedDialogs, FileDialogsTakeTheQueuedNamesInOrder) {
    Dialogs::QueueFileName("/data/answer.in");
    Dialogs::QueueFileName(QString()); // cancelled
    Dialogs::QueueFileName("/data/request.out");
    EXPECT_EQ(Dialogs::OpenFileName(nullptr, "Открыть", "Файлы данных (*.in)", "in"),
              "/data/answer.in");
    EXPECT_EQ(Dialogs::SaveFileName(nullptr, "Сохранить", "Файлы данных (*.out)", "out", "a.out"),
              QString());
    EXPECT_EQ(Dialogs::SaveFileName(nullptr, "Сохранить", "Файлы данных (*.out)", "out", "a.out"),
              "/data/request.out");
    EXPECT_EQ(Dialogs::UnansweredQuestions(), 0);
    EXPECT_EQ(Dialogs::OpenFileName(nullptr, "Открыть", "Файлы данных (*.in)", "in"), QString());
    EXPECT_EQ(Dialogs::UnansweredQuestions(), 1);
    EXPECT_TRUE(Dialogs::TakeShown().isEmpty()); // file dialogs are no message boxes
}

// Outside a scripted run the boxes are real, modal and fixed, and say which button was pressed.
TEST(RealDialogs, BoxesReturnThePressedButtonAndOfferNoMaximiseButton) {
    ASSERT_FALSE(Dialogs::IsScripted());
    struct Case {
        const char *name;
        Kind kind;
        Buttons buttons;
        std::optional<QMessageBox::StandardButton> press; // nothing: closed with Esc
        Button returned;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"OK", Kind::Message, Buttons::Ok, QMessageBox::Ok, Button::Ok, QMessageBox::Information},
        {"Cancel", Kind::Warning, Buttons::OkCancel, QMessageBox::Cancel, Button::Cancel,
         QMessageBox::Warning},
        {"OK of OK/Cancel", Kind::Error, Buttons::OkCancel, QMessageBox::Ok, Button::Ok,
         QMessageBox::Critical},
        {"Yes", Kind::Question, Buttons::YesNo, QMessageBox::Yes, Button::Yes,
         QMessageBox::Question},
        {"Esc on Yes/No", Kind::Question, Buttons::YesNo, std::nullopt, Button::No,
         QMessageBox::Question},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModalWatchdog watchdog;
        watchdog.Expect("MessageBox", [&c](QWidget *window) {
            auto *box = qobject_cast<QMessageBox *>(window);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Заголовок");
            EXPECT_EQ(box->text(), "Текст");
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            EXPECT_TRUE(box->windowFlags().testFlag(Qt::CustomizeWindowHint));
            if (c.press)
                box->button(*c.press)->click();
            else
                box->reject();
        });
        watchdog.Run([&c] {
            EXPECT_EQ(Dialogs::Show(nullptr, c.kind, "Заголовок", "Текст", c.buttons), c.returned);
        });
    }
}

// A box shows its text as characters: a heading, a picture from the disk or a link that a server
// put into its text stays what it was typed as, and nothing opens an address. A long text cut to
// ten lines keeps the box and its button on the screen.
TEST(RealDialogs, BoxesShowTheirTextAsCharactersAndACutTextFitsTheScreen) {
    ASSERT_FALSE(Dialogs::IsScripted());
    QString text = QStringLiteral("<h1>Срочно</h1><img src=\"/usr/share/pixmaps/x.png\">"
                                  "<a href=\"http://evil.example/\">ссылка</a>");
    for (int i = 1; i <= 9; ++i)
        text += QStringLiteral("\nline %1").arg(i) + QString(40, QLatin1Char('x'));
    ModalWatchdog watchdog;
    watchdog.Expect("MessageBox", [&text](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), text);
        EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().height(), screen.height());
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        ok->click();
    });
    watchdog.Run([&text] { Dialogs::Show(nullptr, Kind::Error, "Ошибка", text, Buttons::Ok); });
}

TEST(RealDialogs, FileDialogsAddTheDefaultSuffixAndCanBeCancelled) {
    ASSERT_FALSE(Dialogs::IsScripted());
    QTemporaryDir dir;
    ModalWatchdog watchdog;
    auto answer = [&dir](const QString &name, bool accept) {
        return [&dir, name, accept](QWidget *window) {
            auto *dialog = qobject_cast<QFileDialog *>(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->nameFilters(), QStringList{"Файлы данных (*.out)"});
            EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath())
                << "starts where it was asked to";
            if (!accept) {
                dialog->reject();
                return;
            }
            dialog->selectFile(dir.filePath(name));
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides its own accept()
        };
    };
    watchdog.Expect("FileDialog", answer("request", true));
    watchdog.Expect("FileDialog", answer("request", false));
    watchdog.Run([&dir] {
        EXPECT_EQ(Dialogs::SaveFileName(nullptr, "Сохранить", "Файлы данных (*.out)", "out",
                                        "request.out", dir.path()),
                  dir.filePath("request.out"));
        EXPECT_EQ(Dialogs::SaveFileName(nullptr, "Сохранить", "Файлы данных (*.out)", "out",
                                        "request.out", dir.path()),
                  QString());
    });
}

} // namespace
