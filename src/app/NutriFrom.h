#pragma once

#include "app/NumericKeyFilter.h"
#include "calc/NutritionModel.h"
#include "print/PrintContext.h"

#include <QClipboard>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class ClickSwallower;
class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TPrintCommands;
class TPrintForm;
class TAppStatePanel;
class TAppSupportSystem;
class TWidgetSupportUi;
class QVBoxLayout;
class SafetyIndicatorsFrame;

// The calculator's main window: the weight row, "Новый расчет", "Авторы" and five tabs of fields.
// Every number lives in the calculation model; the edits only show it. Each input field parses
// its text into the model on every change and writes back the display tables the model's
// operation returns.
class TNutriFrom : public QWidget {
    Q_OBJECT
public:
    explicit TNutriFrom(QWidget *parent = nullptr);
    ~TNutriFrom() override;

    // The calculation this window shows (one per window; the program has one window).
    velmora::NutritionModel &Model() { return model_; }
    const velmora::NutritionModel &Model() const { return model_; }

    // The user's decimal separator, as read when the window was created.
    QChar LocaleDecimalSeparator() const { return localeDecimalSeparator_; }

    // Any edit of the window by its name (e_MT, e_ParProtein_day, ...), or nullptr.
    QLineEdit *Field(const QString &name) const { return Edits.value(name, nullptr); }

    QLabel *Label1 = nullptr;
    QLineEdit *e_MT = nullptr;
    QPushButton *ClearBtn = nullptr;
    QPushButton *AuthorButton = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet5 = nullptr; // "Потребности"
    QWidget *TabSheet3 = nullptr; // "Энтер. питание"
    QWidget *TabSheet1 = nullptr; // "Парент. питание"
    QWidget *TabSheet2 = nullptr; // "Программа ПП на 24 часа"
    QWidget *TabSheet4 = nullptr; // "Общий баланс"
    QComboBox *EnteralPreparatCbx = nullptr;
    // "Печать..." beside "Новый расчет"; its menu adds the preview and the PDF file.
    QToolButton *PrintBtn = nullptr;
    // The section choice asked before every print, preview or PDF; kept for the run.
    TPrintForm *PrintForm = nullptr;
    // The support strip across the top, above the weight row.
    TAppStatePanel *AppStatePanel = nullptr;
    // The safety indicators that hold, below the programme, and the same lines in the lower part
    // of the balance tab.
    SafetyIndicatorsFrame *SafetyIndicators = nullptr;
    SafetyIndicatorsFrame *BalanceSafetyIndicators = nullptr;

    // The support system of this window's run: the strip shows it, its dialogs work on it.
    TAppSupportSystem &Support() { return *support_; }

    // The client area, support strip included; the tabs' own empty band at the bottom leaves the
    // calculator room enough below the strip.
    static constexpr int ClientWidth = 688;
    static constexpr int ClientHeight = 609;

public slots:
    void ClearBtnClick();
    void AuthorButtonClick();
    // A feed chosen by the user; programmatic selection changes do not come here.
    void EnteralPreparatCbxClick(int index);
    // The print commands (NutriFromPrint.cpp): printer, preview and PDF file.
    void PrintBtnClick();
    void PrintPreviewClick();
    void SavePdfClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        const velmora::InputField *field;
        QLineEdit *edit;
    };

    void CreateControls();      // NutriFromLayout.cpp
    void CreatePrintCommands(); // NutriFromPrint.cpp
    velmora::PrintContext PrintContextNow() const;
    void BindInputFields();
    void StartSupportServices();
    // Puts the strip across the top (replacing one already there).
    void PlaceStatePanel(TAppStatePanel *panel);
    void EndSupportServices();
    void FormCreate();
    void FormShow();

    void FieldChange(const Binding &binding);
    void FieldExit(const Binding &binding);
    bool FieldKeyPress(const Binding &binding, QKeyEvent *event);
    bool FieldPasteEvent(const Binding &binding, QEvent *event);
    static NumericKeys KeysOf(const Binding &binding);
    // Inserts the text as typing it key by key would, or not at all; true when inserted.
    bool InsertAsTyped(const Binding &binding, const QString &text);
    void PasteAsTyped(const Binding &binding, QClipboard::Mode mode);

    void WriteDisplays(const velmora::DisplayList &displays);
    void WriteGuarded(const velmora::DisplayTable &table);
    void WriteInputsUnguarded(velmora::Display display);
    void WriteRow(const velmora::DisplayRow &row);
    // Shows the indicators that hold now in both frames, when they changed.
    void RefreshIndicators();
    QLineEdit *EditFor(std::string_view control) const;

    velmora::NutritionModel model_;
    QChar localeDecimalSeparator_ = QLatin1Char('.');
    char separatorByte_ = '.'; // the separator as the model reads and writes it
    velmora::IndicatorList shownIndicators_;
    bool shown_ = false;
    bool statePanelPlaced_ = false; // the layout below has made room for the strip
    TPrintCommands *printCommands_ = nullptr;
    bool returningFocus_ = false; // the leave check is putting the focus back
    ClickSwallower *clickSwallower_ = nullptr;
    // The support system's boxes and forms, and the support system asking through them; both
    // owned by this window, the interface outliving the system.
    std::unique_ptr<TWidgetSupportUi> supportUi_;
    std::unique_ptr<TAppSupportSystem> support_;

    // Layout pieces later features add to: the top strip above the weight row belongs at index 0
    // of MainLayout; commands beside "Новый расчет" go into CommandRow.
    QVBoxLayout *MainLayout = nullptr;
    QHBoxLayout *CommandRow = nullptr;

    // The captions of the five electrolyte doses on the programme tab, in the order of the
    // engine's strength table; FormCreate adds each vial's strength to its caption.
    QList<QLabel *> ElectrolyteCaptions;

    QHash<QString, QLineEdit *> Edits;
    QHash<QObject *, Binding> Bindings;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, QLineEdit *, NameHash, std::equal_to<>> editsByControl_;
};
