// Where the focus goes: a click on a control after a field was left below its minimum, and the
// Tab chain through the commands and the input fields.

#include "GuiFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A click on the arrow part of "Печать...", which opens its menu.
QPoint PrintMenuArrow(QToolButton *button) {
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                        QStyle::SC_ToolButtonMenu, button);
    return arrow.isValid() ? arrow.center() : QPoint(button->width() - 4, button->height() / 2);
}

// The fault as found: the click's action ran first ("Авторы" opened under the message, "Новый
// расчет" reset and dropped the weight). Now the message comes as the field is left, the focus
// goes back, and the click does nothing more.
TEST_F(GuiTest, AClickThatLeavesAFieldBelowItsMinimumDoesNothingButWarn) {
    struct Target {
        const char *name;
        QWidget *widget;
        QPoint at;
    };
    QToolButton *print = Window().PrintBtn;
    const Target targets[] = {
        {"Новый расчет", Window().ClearBtn, Window().ClearBtn->rect().center()},
        {"Авторы", Window().AuthorButton, Window().AuthorButton->rect().center()},
        {"Печать...", print, QPoint(4, print->height() / 2)},
        {"arrow of Печать...", print, PrintMenuArrow(print)},
        {"another field", Window().Field("e_NeedFat_kg"), QPoint(4, 4)},
    };
    const std::pair<const char *, const char *> fields[] = {{"e_MT", "0,05"}, {"e_LifeDay", "0"}};
    for (const auto &[field, tooSmall] : fields) {
        for (const Target &target : targets) {
            SCOPED_TRACE(std::string(field) + " then " + target.name);
            Type("e_TotalWater_kg", QStringLiteral("150"));
            Type(field, QString::fromUtf8(tooSmall));
            ASSERT_TRUE(Messages().isEmpty());
            ASSERT_EQ(QApplication::focusWidget(), Edit(field));

            QTest::mouseClick(target.widget, Qt::LeftButton, Qt::NoModifier, target.at);
            QCoreApplication::processEvents();

            const QList<Dialogs::Shown> shown = Messages();
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].text, QString::fromUtf8(TooLow));
            EXPECT_EQ(QApplication::focusWidget(), Edit(field));
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no dialog, no print
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr); // no menu
            EXPECT_EQ(Text(field), QString::fromUtf8(tooSmall));   // no reset
            EXPECT_EQ(Text("e_TotalWater_kg"), QStringLiteral("150"));
            Erase(field);
            Erase("e_TotalWater_kg");
        }
    }
}

TEST_F(GuiTest, AClickAfterAFieldWithinItsLimitsActsAtOnce) {
    Type("e_MT", QStringLiteral("1,5"));
    Type("e_GestAge", QStringLiteral("30"));
    QTest::mouseClick(Window().ClearBtn, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Text("e_MT"), QString()); // reset
    EXPECT_EQ(Text("e_GestAge"), QStringLiteral("30"));

    // The press is swallowed once only: after the warning the next click acts.
    Type("e_LifeDay", QStringLiteral("0"));
    QTest::mouseClick(Window().ClearBtn, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages().size(), 1);
    Retype("e_LifeDay", QStringLiteral("3"));
    Type("e_MT", QStringLiteral("2"));
    QTest::mouseClick(Window().ClearBtn, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Text("e_MT"), QString());
}

// Tab from the weight runs through the commands, then from input to input in the order of the
// tab's rows; calculated fields are no stops, but a click still selects and copies them.
TEST_F(GuiTest, TabRunsThroughCommandsAndInputsOnly) {
    auto chainFrom = [](QWidget *start, int steps) {
        QStringList names;
        start->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << QApplication::focusWidget()->objectName();
        }
        return names;
    };
    EXPECT_EQ(chainFrom(Window().e_MT, 3), (QStringList{"ClearBtn", "PrintBtn", "AuthorButton"}));
    EXPECT_EQ(chainFrom(Edit("e_GestAge"), 9),
              (QStringList{"e_LifeDay", "e_NeedProtein_kg", "e_NeedFat_kg", "e_NeedCarbon_kg",
                           "e_TotalWater_kg", "e_NeedNa_kg", "e_NeedK_kg", "e_NeedCa_kg",
                           "e_NeedMg_kg"}));
    Window().PageControl1->setCurrentWidget(Window().TabSheet2);
    EXPECT_EQ(chainFrom(Edit("e_KCl_kg"), 7),
              (QStringList{"e_Ca_kg", "e_NaCl10_kg", "e_NaCl9_kg", "e_MgSO4_kg", "e_MainInfTime",
                           "e_EmulsionTime", "e_PreparatVolume"}));

    Window().PageControl1->setCurrentWidget(Window().TabSheet5);
    Type("e_MT", QStringLiteral("1,5"));
    Type("e_NeedProtein_kg", QStringLiteral("3"));
    QLineEdit *calculated = Edit("e_NeedProtein_day");
    QTest::mouseClick(calculated, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), calculated);
    QTest::keyClick(calculated, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(calculated, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("4,50"));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(GuiTest, PrintCommandsAreReachedFromTheKeyboard) {
    QToolButton *print = Window().PrintBtn;
    QStringList shortcuts;
    for (QAction *action : print->menu()->actions()) {
        EXPECT_FALSE(action->shortcut().isEmpty()) << action->text().toStdString();
        EXPECT_TRUE(Window().actions().contains(action)) << action->text().toStdString();
        shortcuts << action->shortcut().toString();
    }
    EXPECT_EQ(shortcuts, (QStringList{"Ctrl+P", "Ctrl+Shift+P", "Ctrl+S"}));

    // Down on the focused button opens its menu.
    print->setFocus(Qt::TabFocusReason);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        opened = QApplication::activePopupWidget() == print->menu();
        print->menu()->close();
    });
    QTest::keyClick(print, Qt::Key_Down);
    EXPECT_TRUE(opened);
}

} // namespace
