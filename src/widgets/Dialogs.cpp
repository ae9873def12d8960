#include "widgets/Dialogs.h"

#include "widgets/WindowSetup.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

struct ScriptState {
    bool scripted = false;
    QList<Dialogs::Button> answers;
    QList<QString> fileNames;
    QList<Dialogs::Shown> shown;
    QString lastDirectory;
    int unanswered = 0;
};

ScriptState &Script() {
    static ScriptState state;
    return state;
}

QString ApplicationTitle() {
    QString title = QCoreApplication::applicationName();
    return title.isEmpty() ? QStringLiteral("Velmora") : title;
}

// What closing the box without pressing a button means.
Dialogs::Button EscapeButton(Dialogs::Buttons buttons) {
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return Dialogs::Button::Ok;
    case Dialogs::Buttons::OkCancel:
        return Dialogs::Button::Cancel;
    case Dialogs::Buttons::YesNo:
        return Dialogs::Button::No;
    }
    return Dialogs::Button::Cancel;
}

bool Offers(Dialogs::Buttons buttons, Dialogs::Button button) {
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return button == Dialogs::Button::Ok;
    case Dialogs::Buttons::OkCancel:
        return button == Dialogs::Button::Ok || button == Dialogs::Button::Cancel;
    case Dialogs::Buttons::YesNo:
        return button == Dialogs::Button::Yes || button == Dialogs::Button::No;
    }
    return false;
}

QMessageBox::Icon IconOf(Dialogs::Kind kind) {
    switch (kind) {
    case Dialogs::Kind::Message:
        return QMessageBox::Information;
    case Dialogs::Kind::Error:
        return QMessageBox::Critical;
    case Dialogs::Kind::Question:
        return QMessageBox::Question;
    case Dialogs::Kind::Warning:
        return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons StandardButtonsOf(Dialogs::Buttons buttons) {
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return QMessageBox::Ok;
    case Dialogs::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Dialogs::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton StandardButtonOf(Dialogs::Button button) {
    switch (button) {
    case Dialogs::Button::Ok:
        return QMessageBox::Ok;
    case Dialogs::Button::Cancel:
        return QMessageBox::Cancel;
    case Dialogs::Button::Yes:
        return QMessageBox::Yes;
    case Dialogs::Button::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

Dialogs::Button Scripted(Dialogs::Kind kind, const QString &caption, const QString &text,
                         Dialogs::Buttons buttons, std::optional<Dialogs::Button> defaultButton) {
    Script().shown.append({kind, caption, text, buttons, defaultButton});
    if (buttons == Dialogs::Buttons::Ok)
        return Dialogs::Button::Ok;
    if (Script().answers.isEmpty()) {
        ++Script().unanswered;
        return EscapeButton(buttons);
    }
    const Dialogs::Button answer = Script().answers.takeFirst();
    if (!Offers(buttons, answer)) {
        ++Script().unanswered;
        return EscapeButton(buttons);
    }
    return answer;
}

QString ScriptedFileName() {
    if (Script().fileNames.isEmpty()) {
        ++Script().unanswered;
        return QString();
    }
    return Script().fileNames.takeFirst();
}

QString AskFileName(QFileDialog &dialog, const QString &filter, const QString &defaultSuffix,
                    const QString &suggestedName, const QString &directory) {
    dialog.setObjectName(QStringLiteral("FileDialog"));
    if (!directory.isEmpty())
        dialog.setDirectory(directory);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString Dialogs::ErrorCaption() {
    return QStringLiteral("Ошибка");
}

QString Dialogs::WarningCaption() {
    return QStringLiteral("Предупреждение");
}

Dialogs::Button Dialogs::Show(QWidget *parent, Kind kind, const QString &caption,
                              const QString &text, Buttons buttons,
                              std::optional<Button> defaultButton) {
    if (Script().scripted)
        return Scripted(kind, caption, text, buttons, defaultButton);
    QMessageBox box(IconOf(kind), caption, text, StandardButtonsOf(buttons), parent);
    if (defaultButton)
        box.setDefaultButton(StandardButtonOf(*defaultButton));
    box.setObjectName(QStringLiteral("MessageBox"));
    // A box may carry a text of the support server: its characters are shown, never its markup
    // (headings, pictures from the disk, links that open addresses the server chose).
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetFixedBorder(box, Qt::Dialog, TitleButtons::Close);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return Button::Ok;
    case QMessageBox::Cancel:
        return Button::Cancel;
    case QMessageBox::Yes:
        return Button::Yes;
    case QMessageBox::No:
        return Button::No;
    default:
        return EscapeButton(buttons);
    }
}

void Dialogs::Message(QWidget *parent, const QString &text) {
    Show(parent, Kind::Message, ApplicationTitle(), text, Buttons::Ok);
}

void Dialogs::Error(QWidget *parent, const QString &text) {
    Show(parent, Kind::Error, ErrorCaption(), text, Buttons::Ok);
}

void Dialogs::Warning(QWidget *parent, const QString &text) {
    Show(parent, Kind::Warning, WarningCaption(), text, Buttons::Ok);
}

bool Dialogs::Question(QWidget *parent, const QString &caption, const QString &text,
                       Button defaultButton) {
    return Show(parent, Kind::Question, caption, text, Buttons::YesNo, defaultButton) ==
           Button::Yes;
}

QString Dialogs::OpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                              const QString &defaultSuffix, const QString &directory) {
    Script().lastDirectory = directory;
    if (Script().scripted)
        return ScriptedFileName();
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return AskFileName(dialog, filter, defaultSuffix, QString(), directory);
}

QString Dialogs::SaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                              const QString &defaultSuffix, const QString &suggestedName,
                              const QString &directory) {
    Script().lastDirectory = directory;
    if (Script().scripted)
        return ScriptedFileName();
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return AskFileName(dialog, filter, defaultSuffix, suggestedName, directory);
}

void Dialogs::SetScripted(bool scripted) {
    Script() = ScriptState{};
    Script().scripted = scripted;
}

bool Dialogs::IsScripted() {
    return Script().scripted;
}

void Dialogs::QueueAnswer(bool yes) {
    QueueButton(yes ? Button::Yes : Button::No);
}

void Dialogs::QueueButton(Button button) {
    Script().answers.append(button);
}

void Dialogs::QueueFileName(const QString &path) {
    Script().fileNames.append(path);
}

QList<Dialogs::Shown> Dialogs::TakeShown() {
    QList<Shown> shown;
    shown.swap(Script().shown);
    return shown;
}

QString Dialogs::LastDirectory() {
    return Script().lastDirectory;
}

int Dialogs::UnansweredQuestions() {
    return Script().unanswered;
}

int Dialogs::PendingAnswers() {
    return static_cast<int>(Script().answers.size() + Script().fileNames.size());
}
