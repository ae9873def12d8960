// The print commands of the main window: "Печать..." (Ctrl+P), "Предварительный просмотр"
// (Ctrl+Shift+P) and "Сохранить в PDF..." (Ctrl+S). All three ask for the parts of the protocol
// in TPrintForm first and then draw the very same pages, one section group per page.

#include "app/NutriFrom.h"

#include "common/Cp1251.h"
#include "print/PrintCommand.h"
#include "print/PrintForm.h"
#include "print/ProtocolPdf.h"
#include "print/QPrinterJob.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

#include <optional>

using velmora::PrintCommandHost;
using velmora::PrintJob;

// What the print commands keep for the whole run: the printer the user chose last time.
class TPrintCommands : public QObject {
public:
    explicit TPrintCommands(QObject *parent) : QObject(parent), printer(QPrinter::HighResolution) {}
    QPrinter printer;
};

namespace {

// A page range chosen in the preview's own printer dialog is meant for that one print; the
// printer is kept for the run, so every command starts again from the whole protocol.
void PrintWholeProtocol(QPrinter &printer) {
    printer.setPrintRange(QPrinter::AllPages);
}

// The section dialog; the chosen sections, or nothing when the user cancelled.
std::optional<velmora::PrintSelection> AskSections(TPrintForm &form) {
    form.exec();
    if (!velmora::PrintConfirmed)
        return std::nullopt;
    return velmora::CurrentPrintSelection();
}

// The print command's dialogs on this window: the section choice, then the printer dialog.
class WindowPrintHost : public PrintCommandHost {
public:
    WindowPrintHost(QWidget &window, TPrintForm &form, QPrinter &printer)
        : window(window), form(form), printer(printer) {}

    bool ChooseSections() override { return AskSections(form).has_value(); }
    std::unique_ptr<PrintJob> ChooseDevice() override {
        PrintWholeProtocol(printer);
        QPrintDialog dialog(&printer, &window);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        // The protocol is always printed whole, the chosen sections one group per page: a page
        // range typed here would be silently ignored, so none is offered.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
        return std::make_unique<QPrinterJob>(printer);
    }
    void ShowError(const std::string &message) override {
        Dialogs::Error(&window, FromCp1251(message));
    }

private:
    QWidget &window;
    TPrintForm &form;
    QPrinter &printer;
};

} // namespace

void TNutriFrom::CreatePrintCommands() {
    printCommands_ = new TPrintCommands(this);
    PrintForm = new TPrintForm(this);

    PrintBtn = new QToolButton(this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setPopupMode(QToolButton::MenuButtonPopup);
    PrintBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *printAction = new QAction(QStringLiteral("Печать..."), this);
    printAction->setObjectName(QStringLiteral("PrintAction"));
    // A tool button would drop the "..." of a dialog command from the action's text.
    printAction->setIconText(printAction->text());
    printAction->setShortcut(QKeySequence::Print);
    printAction->setShortcutContext(Qt::WindowShortcut);
    auto *previewAction = new QAction(QStringLiteral("Предварительный просмотр"), this);
    previewAction->setObjectName(QStringLiteral("PreviewAction"));
    previewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    previewAction->setShortcutContext(Qt::WindowShortcut);
    auto *pdfAction = new QAction(QStringLiteral("Сохранить в PDF..."), this);
    pdfAction->setObjectName(QStringLiteral("PdfAction"));
    pdfAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    pdfAction->setShortcutContext(Qt::WindowShortcut);
    auto *menu = new QMenu(PrintBtn);
    menu->addActions({printAction, previewAction, pdfAction});
    PrintBtn->setMenu(menu);
    PrintBtn->setDefaultAction(printAction);
    // The shortcuts work anywhere in the window; the menu shows them beside the entries.
    addActions({printAction, previewAction, pdfAction});
    // A click takes the focus as a push button's does, so that leaving a field below its
    // minimum is noticed before the print starts; Tab reaches it right after "Новый расчет".
    PrintBtn->setFocusPolicy(Qt::StrongFocus);
    PrintBtn->installEventFilter(this);

    connect(printAction, &QAction::triggered, this, &TNutriFrom::PrintBtnClick);
    connect(previewAction, &QAction::triggered, this, &TNutriFrom::PrintPreviewClick);
    connect(pdfAction, &QAction::triggered, this, &TNutriFrom::SavePdfClick);

    // Beside "Новый расчет".
    CommandRow->insertWidget(CommandRow->indexOf(ClearBtn) + 1, PrintBtn);
    setTabOrder(ClearBtn, PrintBtn);
    setTabOrder(PrintBtn, AuthorButton);
}

velmora::PrintContext TNutriFrom::PrintContextNow() const {
    velmora::PrintContext context;
    context.model = &model_;
    context.decimalSeparator = separatorByte_;
    return context;
}

void TNutriFrom::PrintBtnClick() {
    WindowPrintHost host(*this, *PrintForm, printCommands_->printer);
    velmora::RunPrintCommand(host, PrintContextNow());
}

void TNutriFrom::PrintPreviewClick() {
    const auto selection = AskSections(*PrintForm);
    if (!selection)
        return;
    PrintWholeProtocol(printCommands_->printer);
    QPrintPreviewDialog preview(&printCommands_->printer, this);
    preview.setObjectName(QStringLiteral("PrintPreviewDialog"));
    preview.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *printer) {
        QPrinterJob job(*printer);
        if (const auto failure = velmora::RunPrintJob(job, PrintContextNow(), *selection))
            Dialogs::Error(this, FromCp1251(*failure));
    });
    preview.exec();
}

void TNutriFrom::SavePdfClick() {
    const auto selection = AskSections(*PrintForm);
    if (!selection)
        return;
    const QString path = Dialogs::SaveFileName(this, QStringLiteral("Сохранить протокол в PDF"),
                                               QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"),
                                               QStringLiteral("протокол.pdf"));
    if (path.isEmpty())
        return;
    if (const auto failure = SaveProtocolPdf(path, PrintContextNow(), *selection))
        Dialogs::Error(this, FromCp1251(*failure));
}
