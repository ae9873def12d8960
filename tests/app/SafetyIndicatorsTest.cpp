// The safety indicators on the window: lines that come and go while the doctor types, never in
// the way of the typing, and the new read-only fields beside them.
#include "GuiFixture.h"

#include "app/SafetyIndicatorsFrame.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace {

const QString GlucoseRateLine =
    QStringLiteral("Скорость поступления глюкозы 12,55 мг/кг/мин выше 12");
const QString CalciumLine =
    QStringLiteral("Кальций 40,00 ммоль/кг/сутки выше 4: проверьте единицы (мг или ммоль)");

std::string Joined(const QStringList &lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The lines a frame shows on screen, in order.
QStringList VisibleLines(const SafetyIndicatorsFrame &frame) {
    QStringList lines;
    for (const QLabel *label : frame.findChildren<QLabel *>())
        if (label->isVisibleTo(&frame))
            lines.append(label->text());
    return lines;
}

TEST_F(GuiTest, IndicatorLinesComeAndGoWhileTypingAndNeverStopIt) {
    SafetyIndicatorsFrame *frame = Window().SafetyIndicators;
    SafetyIndicatorsFrame *balance = Window().BalanceSafetyIndicators;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Window().findChild<QWidget *>(QStringLiteral("SafetyIndicators")), frame);
    EXPECT_EQ(frame->parentWidget(), Window().TabSheet2);
    EXPECT_EQ(balance->parentWidget(), Window().TabSheet4);
    EXPECT_TRUE(frame->Lines().isEmpty());

    Type("e_MT", QStringLiteral("1,5"));
    Type("e_TotalWater_kg", QStringLiteral("150"));
    Window().PageControl1->setCurrentWidget(Window().TabSheet1);
    // The line appears at "12,5" and the typing goes on in the same field.
    Type("e_CarbonRate_kg", QStringLiteral("12,55"));
    EXPECT_EQ(Text("e_CarbonRate_kg"), QStringLiteral("12,55"));
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(Edit("e_CarbonRate_kg")));
    EXPECT_EQ(Joined(frame->Lines()), Joined(QStringList{GlucoseRateLine}));
    EXPECT_EQ(Joined(balance->Lines()), Joined(QStringList{GlucoseRateLine}));
    // The number typed is the number used.
    EXPECT_EQ(Text("e_ParCarbon_kg"), QStringLiteral("18,07"));

    Window().PageControl1->setCurrentWidget(Window().TabSheet2);
    QCoreApplication::processEvents();
    EXPECT_EQ(Joined(VisibleLines(*frame)), Joined(QStringList{GlucoseRateLine}));
    for (const QLabel *label : frame->findChildren<QLabel *>())
        if (label->isVisible()) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText).red(), 0xB0);
            EXPECT_TRUE(frame->rect().contains(label->geometry()));
        }

    // Milligrams typed where millimoles are meant: 258.6 ml of calcium gluconate, more than the
    // day's fluid, and a bag for a central line.
    Type("e_Ca_kg", QStringLiteral("40"));
    EXPECT_EQ(Joined(frame->Lines()),
              Joined({QStringLiteral("Осмолярность основного раствора 930 мОсм/л (> 900): только "
                                     "центральный венозный доступ"),
                      GlucoseRateLine,
                      QStringLiteral("Объем растворов превышает суточный объем жидкости на "
                                     "101,37 мл"),
                      CalciumLine}));
    EXPECT_EQ(Text("e_Ca_day"), QStringLiteral("258,60"));

    // Back under the limits, the lines go.
    Retype("e_Ca_kg", QStringLiteral("2"));
    EXPECT_EQ(Joined(frame->Lines()), Joined(QStringList{GlucoseRateLine}));
    Window().PageControl1->setCurrentWidget(Window().TabSheet1);
    Retype("e_CarbonRate_kg", QStringLiteral("12"));
    EXPECT_TRUE(frame->Lines().isEmpty());
    EXPECT_TRUE(balance->Lines().isEmpty());
    Window().PageControl1->setCurrentWidget(Window().TabSheet2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(VisibleLines(*frame).isEmpty());
    EXPECT_TRUE(Messages().isEmpty());
}

// More lines than the room below the programme: as many as fit, in full, and a scroll bar to
// the rest; "Новый расчет" clears them all.
TEST_F(GuiTest, MoreLinesThanFitScrollAndNoneIsCut) {
    Type("e_MT", QStringLiteral("1,5"));
    Type("e_TotalWater_kg", QStringLiteral("80"));
    Window().PageControl1->setCurrentWidget(Window().TabSheet1);
    Type("e_ParProtein_kg", QStringLiteral("5"));
    Type("e_CarbonRate_kg", QStringLiteral("13"));
    Window().PageControl1->setCurrentWidget(Window().TabSheet2);
    // Milligrams typed where millimoles are meant.
    Type("e_KCl_kg", QStringLiteral("78"));
    Type("e_Ca_kg", QStringLiteral("40"));
    Type("e_NaCl10_kg", QStringLiteral("46"));
    Type("e_MgSO4_kg", QStringLiteral("24"));
    QCoreApplication::processEvents();

    SafetyIndicatorsFrame *frame = Window().SafetyIndicators;
    const QStringList lines = frame->Lines();
    // The electrolyte volumes dilute the glucose below 12.5 %: eight lines.
    ASSERT_EQ(lines.size(), 8) << Joined(lines);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Осмолярность основного раствора")));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Магний 24,00")));

    const QStringList visible = VisibleLines(*frame);
    EXPECT_GE(visible.size(), 3) << "room for three lines below the programme";
    EXPECT_EQ(visible, lines.mid(0, visible.size()));
    auto *scroll = frame->findChild<QScrollBar *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->isVisible());
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);
    for (QWidget *child : frame->findChildren<QWidget *>())
        if (child->isVisible()) {
            EXPECT_TRUE(frame->rect().contains(child->geometry()));
            EXPECT_GE(child->width(), child->minimumSizeHint().width());
        }
    EXPECT_TRUE(Window().TabSheet2->rect().contains(frame->geometry()));
    scroll->setValue(scroll->maximum());
    EXPECT_EQ(VisibleLines(*frame).last(), lines.last());

    QTest::mouseClick(Window().ClearBtn, Qt::LeftButton);
    EXPECT_TRUE(frame->Lines().isEmpty());
    EXPECT_FALSE(scroll->isVisible());
    EXPECT_TRUE(Messages().isEmpty());
}

// The new read-only fields: the osmolarity, the fluid actually given, the needs in mmol.
TEST_F(GuiTest, NewFieldsShowOsmolarityActualFluidAndNeedsInMillimoles) {
    Type("e_MT", QStringLiteral("0,8"));
    Type("e_TotalWater_kg", QStringLiteral("120"));
    Type("e_NeedCa_kg", QStringLiteral("40"));
    Window().PageControl1->setCurrentWidget(Window().TabSheet3);
    Type("e_SumVolume_kg", QStringLiteral("25"));
    Window().PageControl1->setCurrentWidget(Window().TabSheet1);
    Type("e_ParProtein_kg", QStringLiteral("3"));
    ExpectFields({{"e_NeedCa_mmol", "1,00"},
                  {"e_NeedNa_mmol", ""},
                  {"e_ActualFluid_kg", "145,00"},
                  {"e_SummaryVolume", "96,00"},
                  {"e_Osmolarity", "250"}}); // 24 mOsm in 96 ml
    for (const char *name : {"e_Osmolarity", "e_ActualFluid_kg", "e_NeedNa_mmol", "e_NeedK_mmol",
                             "e_NeedCa_mmol", "e_NeedMg_mmol"}) {
        EXPECT_TRUE(Edit(name)->isReadOnly()) << name;
        EXPECT_EQ(Edit(name)->focusPolicy(), Qt::ClickFocus) << name;
    }
    EXPECT_EQ(Window().SafetyIndicators->Lines(),
              QStringList{
                  QStringLiteral("Энтеральный объем 20,00 мл/сутки не вычтен из объема жидкости")});
    EXPECT_TRUE(Messages().isEmpty());
}

} // namespace
