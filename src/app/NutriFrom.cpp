#include "app/NutriFrom.h"

#include "app/AutorsForm.h"
#include "app/DecimalSeparator.h"
#include "app/NumericKeyFilter.h"
#include "app/SafetyIndicatorsFrame.h"
#include "app/SupportForms.h"
#include "calc/Electrolytes.h"
#include "common/Cp1251.h"
#include "common/LogUtils.h"
#include "common/TAppConfig.h"
#include "support_ui/TAppStatePanel.h"
#include "support_ui/TWidgetSupportUi.h"
#include "sync/TAppSupportSystem.h"
#include "updater/TUpdater.h"
#include "widgets/Dialogs.h"
#include "widgets/WindowSetup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using velmora::DisplayList;
using velmora::DisplayRow;
using velmora::DisplayTable;
using velmora::InputField;
using velmora::ParseOutcome;

namespace {

const QColor InfoBackground(0xFF, 0xFF, 0xE1);

const char *const TooHighText = "Введено слишком большое значение";
const char *const TooLowText = "Введено слишком маленькое значение";

// Sets the display guard for the lifetime of the object and restores what it was.
class GuardScope {
public:
    explicit GuardScope(bool &guard) : guard_(guard), previous_(guard) { guard_ = true; }
    ~GuardScope() { guard_ = previous_; }
    GuardScope(const GuardScope &) = delete;
    GuardScope &operator=(const GuardScope &) = delete;

private:
    bool &guard_;
    bool previous_;
};

} // namespace

// Swallows the one mouse press whose focus change left a field below its minimum. The press moves
// the focus before it reaches the control clicked; the leave check then puts the focus back, and
// the click must not go on to act (reset, open a dialog, print) on a calculation the user is still
// being asked to mend.
class ClickSwallower : public QObject {
public:
    explicit ClickSwallower(QObject *parent) : QObject(parent) {}
    void Arm() { armed_ = true; }
    void Disarm() { armed_ = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (armed_ && (event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::MouseButtonDblClick)) {
            armed_ = false;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool armed_ = false;
};

TNutriFrom::TNutriFrom(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NutriFrom"));
    setWindowTitle(QStringLiteral("Клиническое питание новорожденных ver1.1"));
    // Fixed single border, system menu and minimise box; no maximise.
    SetUpFixedWindow(
        *this,
        {Qt::Window, TitleButtons::MinimiseAndClose, ProgramFont(), {ClientWidth, ClientHeight}});

    CreateControls();
    CreatePrintCommands();
    // A press reaches the application's filters after it has moved the focus.
    clickSwallower_ = new ClickSwallower(this);
    qApp->installEventFilter(clickSwallower_);
    BindInputFields();
    try {
        StartSupportServices();
        FormCreate();
    } catch (...) {
        // The destructor does not run for a window that was never made: the strip must not
        // outlive the support system it listens to.
        EndSupportServices();
        throw;
    }
}

TNutriFrom::~TNutriFrom() {
    EndSupportServices();
}

void TNutriFrom::closeEvent(QCloseEvent *event) {
    // The program ends with this window: an exchange still running is abandoned now, before the
    // event loop stops, so the exit neither hangs on the transfer nor crashes in its completion.
    if (support_)
        support_->Shutdown();
    QWidget::closeEvent(event);
}

void TNutriFrom::EndSupportServices() {
    if (support_)
        support_->Shutdown();
    // The strip listens to the support system: it goes first, then the system, then the
    // interface the system asked through.
    delete AppStatePanel;
    AppStatePanel = nullptr;
    support_.reset();
    supportUi_.reset();
}

// Services that start with the window before it is first used: the settings take the
// application directory, pending update packages are installed, then the support strip comes up
// with the support system behind it.
void TNutriFrom::StartSupportServices() {
    TAppConfig::Instance().Init();
    // A settings file that cannot be written must not keep the doctor from the calculator: the
    // installer has already logged what it could, and the next start tries again.
    try {
        TUpdater::LogIfNotVerifying();
        TUpdater(false).Run();
    } catch (const std::exception &error) {
        WriteLog(2, ToCp1251(QStringLiteral("Ошибка установки обновлений: ")) + error.what());
    }

    // The calculator opens whatever the support side finds: a folder the user may not write to
    // (an installation by an administrator), a damaged setting. Then the strip only says that
    // updating is not available; the failure is in the log.
    try {
        supportUi_ = std::make_unique<TWidgetSupportUi>(this, AppSupportForms());
        support_ = std::make_unique<TAppSupportSystem>(*supportUi_);
        PlaceStatePanel(new TAppStatePanel(*support_, this));
        // With the strip in place: the first start asks for the contact data (over this window),
        // and the timer begins its checks.
        support_->Start();
    } catch (const std::exception &error) {
        WriteLog(2, ToCp1251(QStringLiteral("Обновление недоступно: ")) + error.what());
        EndSupportServices();
        PlaceStatePanel(new TAppStatePanel(TAppStatePanel::UnavailableText(), this));
    }
}

void TNutriFrom::PlaceStatePanel(TAppStatePanel *panel) {
    delete AppStatePanel;
    AppStatePanel = panel;
    // Across the whole width above the weight row; the layout below starts under it.
    AppStatePanel->setGeometry(0, 0, width(), TAppStatePanel::PanelHeight);
    if (!statePanelPlaced_) {
        const QMargins margins = MainLayout->contentsMargins();
        MainLayout->setContentsMargins(margins.left(), margins.top() + TAppStatePanel::PanelHeight,
                                       margins.right(), margins.bottom());
        statePanelPlaced_ = true;
    }
}

void TNutriFrom::BindInputFields() {
    for (const InputField &field : velmora::InputFields()) {
        QLineEdit *edit = Field(QString::fromLatin1(field.control.data(),
                                                    static_cast<qsizetype>(field.control.size())));
        Q_ASSERT(edit != nullptr);
        if (edit == nullptr)
            continue;
        const Binding binding{&field, edit};
        Bindings.insert(edit, binding);
        // Input methods would insert text past the key filter.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this, binding] { FieldChange(binding); });
    }
    // Everything that is not an input shows a calculated value.
    QPalette info = palette();
    info.setColor(QPalette::Base, InfoBackground);
    for (QLineEdit *edit : std::as_const(Edits)) {
        editsByControl_.emplace(edit->objectName().toStdString(), edit);
        if (!Bindings.contains(edit)) {
            edit->setReadOnly(true);
            edit->setPalette(info);
            // Tab goes from input to input; a calculated value is still selected and copied
            // with the mouse.
            edit->setFocusPolicy(Qt::ClickFocus);
        }
    }
}

void TNutriFrom::FormCreate() {
    localeDecimalSeparator_ = SystemDecimalSeparator();
    const std::string byte = ToCp1251(QString(localeDecimalSeparator_));
    // A separator the code page cannot hold could never be typed into or read from a field.
    if (byte.size() != 1 || byte[0] == '?') {
        localeDecimalSeparator_ = QLatin1Char('.');
        separatorByte_ = '.';
    } else {
        separatorByte_ = byte[0];
    }

    // Beside each dose, the strength its volume is computed with, as the vial states it.
    for (const velmora::ElectrolyteSolution &solution : velmora::ElectrolyteSolutions()) {
        QLabel *caption = ElectrolyteCaptions.value(static_cast<int>(solution.electrolyte));
        if (caption != nullptr)
            caption->setText(caption->text() + QLatin1Char(' ') +
                             FromCp1251(StrengthCaption(solution.electrolyte, separatorByte_)));
    }

    model_.FillCatalogue();
    for (const std::string &text : velmora::EnteralPreparatListTexts())
        EnteralPreparatCbx->addItem(FromCp1251(text));
    EnteralPreparatCbx->setCurrentIndex(-1);
    EnteralPreparatCbx->installEventFilter(this);
    connect(EnteralPreparatCbx, &QComboBox::activated, this, &TNutriFrom::EnteralPreparatCbxClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TNutriFrom::ClearBtnClick);
    connect(AuthorButton, &QPushButton::clicked, this, &TNutriFrom::AuthorButtonClick);

    model_.Refreshing = false;
}

void TNutriFrom::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    CentreOnScreen(*this, screen());
    FormShow();
}

void TNutriFrom::FormShow() {
    PageControl1->setCurrentIndex(0);
    e_MT->setFocus(Qt::OtherFocusReason);
}

void TNutriFrom::ClearBtnClick() {
    WriteDisplays(model_.ResetCalculation());
}

void TNutriFrom::AuthorButtonClick() {
    TAutorsForm form(this);
    form.setEnabled(true);
    form.exec();
}

void TNutriFrom::EnteralPreparatCbxClick(int index) {
    if (index < 0)
        return;
    WriteDisplays(model_.EnteralPreparatChosen(index));
}

bool TNutriFrom::eventFilter(QObject *watched, QEvent *event) {
    if (watched == PrintBtn && event->type() == QEvent::KeyPress) {
        // The arrow's menu from the keyboard, as a drop-down list opens.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_F4) {
            PrintBtn->showMenu();
            return true;
        }
    }
    if (watched == EnteralPreparatCbx && event->type() == QEvent::KeyPress) {
        // Typing into the feed list does nothing; only choosing an item does. Without this the
        // list would jump to the first feed starting with the typed letter and take it.
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        return !typed.isEmpty() && typed.front().isPrint();
    }
    const auto binding = Bindings.constFind(watched);
    if (binding != Bindings.constEnd()) {
        if (event->type() == QEvent::KeyPress)
            return FieldKeyPress(*binding, static_cast<QKeyEvent *>(event));
        if (FieldPasteEvent(*binding, event))
            return true;
        if (event->type() == QEvent::FocusOut && binding->field->leaveCheck) {
            // Only moving to another control of the window leaves the field; the window losing
            // activation (a message box, another program) does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                !returningFocus_) {
                if (reason == Qt::MouseFocusReason && binding->field->item(model_).IsTooLow())
                    clickSwallower_->Arm();
                FieldExit(*binding);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TNutriFrom::FieldKeyPress(const Binding &binding, QKeyEvent *event) {
    // The edit commands the field's menu offers work from the keyboard as the menu says; a paste
    // goes through the key filter like everything else that puts text into the field.
    if (event->matches(QKeySequence::Paste)) {
        PasteAsTyped(binding, QClipboard::Clipboard);
        return true;
    }
    for (QKeySequence::StandardKey command :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo,
          QKeySequence::Redo})
        if (event->matches(command))
            return false;

    const QString typed = event->text();
    // Keys that type no character (arrows, Home, Delete, Tab) move or edit as usual.
    if (typed.isEmpty() || event->key() == Qt::Key_Delete || event->key() == Qt::Key_Tab ||
        event->key() == Qt::Key_Backtab)
        return false;

    const NumericKeys keys = KeysOf(binding);
    if (typed.size() == 1) {
        const KeyVerdict verdict =
            FilterNumericKey(typed.front(), keys, binding.edit->text(), localeDecimalSeparator_);
        if (verdict.action == KeyVerdict::Accept)
            return false;
        if (verdict.action == KeyVerdict::Replace)
            binding.edit->insert(QString(verdict.replacement));
        return true;
    }
    // A key that types several characters at once: each one passes the filter on its own.
    for (QChar c : typed) {
        const KeyVerdict verdict =
            FilterNumericKey(c, keys, binding.edit->text(), localeDecimalSeparator_);
        if (verdict.action == KeyVerdict::Discard)
            continue;
        if (verdict.replacement == QChar(8))
            binding.edit->backspace();
        else
            binding.edit->insert(QString(verdict.replacement));
    }
    return true;
}

NumericKeys TNutriFrom::KeysOf(const Binding &binding) {
    return binding.field->keys == velmora::KeyClass::Digits ? NumericKeys::Digits
                                                            : NumericKeys::Decimal;
}

bool TNutriFrom::InsertAsTyped(const Binding &binding, const QString &text) {
    QLineEdit *edit = binding.edit;
    const std::optional<QString> insertion =
        TypedInsertion(text, KeysOf(binding), edit->text(), edit->selectionStart(),
                       static_cast<int>(edit->selectedText().size()), edit->cursorPosition(),
                       localeDecimalSeparator_);
    if (!insertion)
        return false;
    edit->insert(*insertion); // one step to undo, one change handling
    return true;
}

void TNutriFrom::PasteAsTyped(const Binding &binding, QClipboard::Mode mode) {
    if (binding.edit->isReadOnly())
        return;
    InsertAsTyped(binding, QGuiApplication::clipboard()->text(mode));
}

// Every way text reaches an input field other than a key: the context menu's paste, the middle
// button's paste of the selection, and text dropped onto the field. Each passes the key filter
// whole or is refused whole; true when the event has been dealt with here.
bool TNutriFrom::FieldPasteEvent(const Binding &binding, QEvent *event) {
    QLineEdit *edit = binding.edit;
    switch (event->type()) {
    case QEvent::ContextMenu: {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        // The entry is known by its text, translated as the edit translates it.
        const QString pasteText = QLineEdit::tr("&Paste");
        for (QAction *action : menu->actions()) {
            if (!action->text().startsWith(pasteText))
                continue;
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this,
                    [this, binding] { PasteAsTyped(binding, QClipboard::Clipboard); });
        }
        menu->exec(menuEvent->globalPos());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection())
            return false;
        edit->deselect();
        PasteAsTyped(binding, QClipboard::Selection);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (edit->isReadOnly() || !drop->mimeData()->hasText())
            return false;
        // A drop inserts where it lands, taking no selection with it.
        const QString text = drop->mimeData()->text();
        const int at = edit->cursorPositionAt(drop->position().toPoint());
        const std::optional<QString> insertion =
            TypedInsertion(text, KeysOf(binding), edit->text(), -1, 0, at, localeDecimalSeparator_);
        if (!insertion) {
            drop->ignore();
            return true;
        }
        if (event->type() != QEvent::Drop || *insertion == text)
            return false; // the field shows where the text goes and inserts it as it is
        edit->deselect();
        edit->setCursorPosition(at);
        edit->insert(*insertion);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

void TNutriFrom::FieldChange(const Binding &binding) {
    if (model_.Refreshing)
        return;
    const velmora::EditResult result =
        model_.Edit(*binding.field, ToCp1251(binding.edit->text()), separatorByte_);
    if (result.outcome == ParseOutcome::TooHigh) {
        Dialogs::Message(this, QString::fromUtf8(TooHighText));
        binding.edit->setFocus(Qt::OtherFocusReason);
    } else if (result.outcome == ParseOutcome::Unreadable) {
        // The value is absent; the typed text stays so the user can mend it. The model has
        // already recalculated without the value, so nothing on screen still derives from the
        // text the field held before.
        Dialogs::Error(this, QStringLiteral("\"%1\" не является числом").arg(binding.edit->text()));
    }
    WriteDisplays(result.displays);
}

void TNutriFrom::FieldExit(const Binding &binding) {
    // Reported once the focus has settled, so the message box does not interrupt the focus
    // change itself; the flag is read again then, as the field may have changed meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, binding] {
            // The press that left the field has been delivered (and swallowed) by now.
            clickSwallower_->Disarm();
            if (!binding.field->item(model_).IsTooLow())
                return;
            Dialogs::Message(this, QString::fromUtf8(TooLowText));
            // Taking the focus back is not the user leaving the field that had it meanwhile;
            // two fields below their minimum would otherwise hand the message to and fro.
            const QScopedValueRollback<bool> returning(returningFocus_, true);
            // The field may have been left for another tab; focus in a hidden field would take
            // the next keys out of the user's sight.
            for (int i = 0; i < PageControl1->count(); ++i)
                if (PageControl1->widget(i)->isAncestorOf(binding.edit))
                    PageControl1->setCurrentIndex(i);
            binding.edit->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void TNutriFrom::WriteDisplays(const DisplayList &displays) {
    for (velmora::Display display : displays) {
        if (velmora::IsGuarded(display))
            WriteGuarded(model_.Show(display));
        else
            WriteInputsUnguarded(display);
    }
    RefreshIndicators();
}

void TNutriFrom::RefreshIndicators() {
    const velmora::IndicatorList now = model_.Indicators();
    if (now == shownIndicators_)
        return;
    shownIndicators_ = now;
    QStringList lines;
    for (const velmora::IndicatorLine &line : now)
        lines.append(FromCp1251(line.Text(separatorByte_)));
    SafetyIndicators->ShowLines(lines);
    BalanceSafetyIndicators->ShowLines(lines);
}

void TNutriFrom::WriteGuarded(const DisplayTable &table) {
    GuardScope guard(model_.Refreshing);
    for (const DisplayRow &row : table)
        WriteRow(row);
}

// "Новый расчет" writes the emptied inputs back without the guard: each field whose text
// changes runs its own change handling, in the order of the writes. Each row is read from the
// model at the moment it is written, since an earlier field's handling may have moved it.
void TNutriFrom::WriteInputsUnguarded(velmora::Display display) {
    const std::size_t rows = model_.Show(display).size();
    for (std::size_t i = 0; i < rows; ++i) {
        const DisplayTable table = model_.Show(display);
        if (i < table.size())
            WriteRow(table[i]);
    }
    if (display == velmora::Display::AllInputs) {
        // Programmatic: the feed choice handling runs only on a user's choice.
        EnteralPreparatCbx->setCurrentIndex(model_.EnteralFeeding.preparat.index);
    }
}

void TNutriFrom::WriteRow(const DisplayRow &row) {
    QLineEdit *edit = EditFor(row.control);
    if (edit == nullptr)
        return;
    const QString text = FromCp1251(row.Text(separatorByte_));
    // An unchanged text is not written: it would move the caret of a field being typed in.
    if (edit->text() != text)
        edit->setText(text);
}

QLineEdit *TNutriFrom::EditFor(std::string_view control) const {
    const auto found = editsByControl_.find(control);
    return found == editsByControl_.end() ? nullptr : found->second;
}
