#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// Every message box and file dialog of the program goes through here. In a scripted run (tests,
// benchmarks) no window is opened: each box is recorded, and boxes with a choice and file dialogs
// take their answer from a queue, so a test can both pre-answer them and check which messages the
// user would have seen (tests/support/DialogScript.h).
class Dialogs {
public:
    enum class Kind { Message, Error, Question, Warning };
    // The button sets a box can offer.
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Button { Ok, Cancel, Yes, No };

    struct Shown {
        Kind kind;
        QString caption;
        QString text;
        Buttons buttons = Buttons::Ok;
        // The button Enter presses, when the box names one.
        std::optional<Button> defaultButton = std::nullopt;
    };

    static QString ErrorCaption();   // "Ошибка"
    static QString WarningCaption(); // "Предупреждение"

    // A box with the kind's icon, the caption, the text (plain text, never markup) and the button
    // set; returns the button pressed. Closing a box with a choice (Esc, the close box) counts as
    // Cancel or No. Enter presses defaultButton when one is given (a question whose "yes" loses
    // data defaults to no).
    static Button Show(QWidget *parent, Kind kind, const QString &caption, const QString &text,
                       Buttons buttons, std::optional<Button> defaultButton = std::nullopt);

    // A plain message with an OK button, captioned with the application's title.
    static void Message(QWidget *parent, const QString &text);
    // An error message with an OK button, captioned "Ошибка".
    static void Error(QWidget *parent, const QString &text);
    // A warning with an OK button, captioned "Предупреждение".
    static void Warning(QWidget *parent, const QString &text);
    // A yes/no question; true for yes. Enter answers defaultButton.
    static bool Question(QWidget *parent, const QString &caption, const QString &text,
                         Button defaultButton = Button::Yes);

    // A dialog that asks for an existing file to open; the chosen path, or empty when the user
    // cancelled. `filter` is a name filter such as "Файлы данных (*.in)"; a name typed without a
    // suffix gets `defaultSuffix`. It starts in `directory` (empty: the dialog's own choice).
    static QString OpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                                const QString &defaultSuffix, const QString &directory = {});
    // A dialog that asks where to save a file; the chosen path, or empty when the user cancelled.
    // `filter` is a name filter such as "PDF (*.pdf)"; a name typed without a suffix gets
    // `defaultSuffix`. It starts in `directory` (empty: the dialog's own choice).
    static QString SaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                const QString &defaultSuffix, const QString &suggestedName,
                                const QString &directory = {});

    // Scripted runs. SetScripted also forgets every queued answer and recorded box.
    static void SetScripted(bool scripted);
    static bool IsScripted();
    // The answer of the next box with a choice: Yes (true) or No for a question.
    static void QueueAnswer(bool yes);
    // The button the next box with a choice is answered with.
    static void QueueButton(Button button);
    // The path the next file dialog returns; an empty path cancels it.
    static void QueueFileName(const QString &path);
    // The boxes recorded since the last call, oldest first.
    static QList<Shown> TakeShown();
    // The folder the last file dialog was asked to start in.
    static QString LastDirectory();
    // Boxes with a choice and file dialogs that found no answer queued (answered Cancel or No, or
    // cancelled), or an answer that is none of the box's buttons.
    static int UnansweredQuestions();
    // Answers and file names queued but not yet taken.
    static int PendingAnswers();
};
