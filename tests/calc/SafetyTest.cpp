// The osmolarity estimate, the fluid the child actually gets, the needs in mmol and the safety
// indicators, with worked numbers.
#include "FakeWindow.h"
#include "calc/Osmolarity.h"
#include "calc/Utf8Cp1251.h"
#include "support/ProgrammeExample.h"

#include <string>
#include <utility>
#include <vector>

using namespace velmora;
using namespace velmora::testing;

namespace {

class Safety : public BothSeparators {
protected:
    // The lines that hold, in UTF-8 and with ',' whatever the separator.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const IndicatorLine &line : w.model.Indicators()) {
            std::string text = Cp1251ToUtf8(line.Text(w.sep));
            if (w.sep != ',')
                for (char &c : text)
                    if (c == w.sep)
                        c = ',';
            lines.push_back(text);
        }
        return lines;
    }
    bool Holds(Indicator indicator) const { return w.model.Indicators().Contains(indicator); }
};

// Weight 1.5 kg, 225 ml/day of fluid: amino acids 4.5 g, glucose 12.96 g (6 mg/kg/min), K 3 mmol
// (KCl 2), Na 1.5 mmol (NaCl 10 % 1), Ca 3 mmol (2), Mg 1.5 mmol (1), 5 ml of medications: a main
// solution of 205 ml holding 45 + 64.8 + 2 × 4.5 + 2.8 × 3 + 2 × 1.5 = 130.2 mOsm, 635 mOsm/L.
TEST_P(Safety, OsmolarityOfTheMainSolutionIsEstimatedFromItsContent) {
    w.Type("e_MT", "1,5");
    for (const auto &[control, text] : ProgrammeExampleInputs)
        w.Type(control, text);
    ExpectShown(w, {{"e_SummaryVolume", "205,00"}, {"e_Osmolarity", "635"}});
    EXPECT_NEAR(w.model.MainSolutionOsmolarity.value, 130.2 / 0.205, 0.01);
    // The fat emulsion runs apart and brings nothing into the bag, but it takes fluid from the
    // dilution water: 7.5 ml more of it leave the same content in 197.5 ml.
    w.Type("e_ParFat_kg", "3");
    ExpectShown(w, {{"e_SummaryVolume", "197,50"}, {"e_Osmolarity", "659"}});
    EXPECT_TRUE(Lines().empty());

    // Without a main solution there is nothing to estimate.
    w.Type("e_MT", "");
    ExpectShown(w, {{"e_SummaryVolume", ""}, {"e_Osmolarity", ""}});
    EXPECT_FALSE(w.model.MainSolutionOsmolarity.valid);
}

TEST(Osmolarity, FormulaAndVolumeInLitres) {
    MainSolutionContent content;
    content.aminoAcidsG = 3;
    content.glucoseG = 14.4;
    EXPECT_DOUBLE_EQ(EstimateOsmolarity(content, 100), 1020); // (30 + 72) ÷ 0.1 L
    content = {};
    content.sodiumMmol = 1;
    content.potassiumMmol = 2;
    content.calciumMmol = 10;
    content.magnesiumMmol = 5;
    EXPECT_DOUBLE_EQ(EstimateOsmolarity(content, 50), (6 + 28 + 10) / 0.05);
    EXPECT_EQ(EstimateOsmolarity(content, 0), 0);
}

// A bag for a central line: 1 kg, 100 ml of fluid, amino acids 3 g/kg/day and glucose
// 10 mg/kg/min (14.4 g) in 100 ml, (30 + 72) ÷ 0.1 L = 1 020 mOsm/L and 14.40 % glucose.
TEST_P(Safety, CentralLineBagShowsBothPeripheralLinesWithTheUsersSeparator) {
    w.Type("e_MT", "1");
    w.Type("e_TotalWater_kg", "100");
    w.Type("e_ParProtein_kg", "3");
    w.Type("e_CarbonRate_kg", "10");
    ExpectShown(w, {{"e_Osmolarity", "1 020"}, {"e_TotalConcGlu", "14,40"}});
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Осмолярность основного раствора 1 020 мОсм/л (> 900): только "
                           "центральный венозный доступ",
                           "Концентрация глюкозы 14,40 % (> 12,5 %): только центральный венозный "
                           "доступ",
                       }));
    // The lines change no number.
    ExpectShown(w, {{"e_SummaryVolume", "100,00"}, {"e_InjectWater", "34,00"}});
}

// Each indicator just at its limit (no line) and just past it (a line); values typed as the
// doctor types them.
TEST_P(Safety, EachIndicatorHoldsOnlyPastItsLimit) {
    struct Case {
        const char *name;
        Indicator indicator;
        std::vector<std::pair<const char *, const char *>> common;
        std::pair<const char *, const char *> at, past;
        const char *line; // the line past the limit
    };
    const std::vector<Case> cases = {
        // 1 kg, glucose alone: 7 200 × rate ÷ fluid mOsm/L.
        {"osmolarity",
         Indicator::PeripheralOsmolarity,
         {{"e_MT", "1"}, {"e_TotalWater_kg", "100"}},
         {"e_CarbonRate_kg", "12,5"},
         {"e_CarbonRate_kg", "12,52"},
         "Осмолярность основного раствора 901 мОсм/л (> 900): только центральный венозный "
         "доступ"},
        // 1.44 × rate g of glucose in 144 ml.
        {"glucose concentration",
         Indicator::PeripheralGlucose,
         {{"e_MT", "1"}, {"e_TotalWater_kg", "144"}},
         {"e_CarbonRate_kg", "12,5"},
         {"e_CarbonRate_kg", "12,51"},
         "Концентрация глюкозы 12,51 % (> 12,5 %): только центральный венозный доступ"},
        {"glucose rate",
         Indicator::GlucoseRate,
         {{"e_MT", "1,5"}},
         {"e_CarbonRate_kg", "12"},
         {"e_CarbonRate_kg", "12,01"},
         "Скорость поступления глюкозы 12,01 мг/кг/мин выше 12"},
        {"amino acids",
         Indicator::AminoAcids,
         {},
         {"e_ParProtein_kg", "4"},
         {"e_ParProtein_kg", "4,5"},
         "Аминокислоты 4,50 г/кг/сутки выше 4"},
        // 1 kg, amino acids 3 g/kg/day need 30 ml of solution.
        {"fluid overrun",
         Indicator::FluidOverrun,
         {{"e_MT", "1"}, {"e_ParProtein_kg", "3"}},
         {"e_TotalWater_kg", "30"},
         {"e_TotalWater_kg", "17,7"},
         "Объем растворов превышает суточный объем жидкости на 12,30 мл"},
        // 0.8 kg: 25 ml/kg/day are 20 ml/day, not taken off; 26 are 20.8 ml/day, taken off.
        {"enteral volume",
         Indicator::EnteralNotCounted,
         {{"e_MT", "0,8"}},
         {"e_SumVolume_kg", "26"},
         {"e_SumVolume_kg", "25"},
         "Энтеральный объем 20,00 мл/сутки не вычтен из объема жидкости"},
        // Sodium from both solutions together.
        {"sodium",
         Indicator::Sodium,
         {{"e_NaCl10_kg", "4"}},
         {"e_NaCl9_kg", "3"},
         {"e_NaCl9_kg", "8"},
         "Натрий 12,00 ммоль/кг/сутки выше 7: проверьте единицы (мг или ммоль)"},
        {"potassium",
         Indicator::Potassium,
         {},
         {"e_KCl_kg", "5"},
         {"e_KCl_kg", "5,01"},
         "Калий 5,01 ммоль/кг/сутки выше 5: проверьте единицы (мг или ммоль)"},
        // Calcium typed in mg where mmol are meant.
        {"calcium",
         Indicator::Calcium,
         {},
         {"e_Ca_kg", "4"},
         {"e_Ca_kg", "40"},
         "Кальций 40,00 ммоль/кг/сутки выше 4: проверьте единицы (мг или ммоль)"},
        {"magnesium",
         Indicator::Magnesium,
         {},
         {"e_MgSO4_kg", "1"},
         {"e_MgSO4_kg", "1,01"},
         "Магний 1,01 ммоль/кг/сутки выше 1: проверьте единицы (мг или ммоль)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow fresh(GetParam());
        w.model = fresh.model;
        w.fields.clear();
        for (const auto &[control, text] : c.common)
            w.Type(control, text);
        EXPECT_FALSE(Holds(c.indicator)) << "before the value";
        w.Type(c.at.first, c.at.second);
        EXPECT_FALSE(Holds(c.indicator)) << "at the limit";
        w.Type(c.past.first, c.past.second);
        ASSERT_TRUE(Holds(c.indicator)) << "past the limit";
        const std::vector<std::string> lines = Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
        // Emptying the field takes the line away again.
        w.Type(c.past.first, "");
        EXPECT_FALSE(Holds(c.indicator)) << "emptied";
    }
}

// Fat above 4 g/kg/day cannot be typed (the field takes at most 4); the indicator still guards a
// dose that comes another way.
TEST_P(Safety, LipidsAboveFourGramsHold) {
    EXPECT_EQ(w.Type("e_ParFat_kg", "4").outcome, ParseOutcome::Valid);
    EXPECT_FALSE(Holds(Indicator::Lipids));
    EXPECT_EQ(w.Type("e_ParFat_kg", "4,01").outcome, ParseOutcome::TooHigh);
    EXPECT_FALSE(Holds(Indicator::Lipids));
    DataItem &fat = w.model.FatEmulsion.dose.amount.perKg;
    fat.value = 4.5f;
    fat.valid = true;
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Жиры 4,50 г/кг/сутки выше 4"}));
}

TEST_P(Safety, NothingEnteredHoldsNothing) {
    EXPECT_TRUE(w.model.Indicators().empty());
    // A fluid volume alone is all dilution water.
    w.Type("e_MT", "1");
    w.Type("e_TotalWater_kg", "150");
    EXPECT_TRUE(w.model.Indicators().empty());
    ExpectShown(w, {{"e_Osmolarity", ""}, {"e_ActualFluid_kg", "150,00"}});
}

// 0.8 kg, fluid 120 ml/kg/day (96 ml), feeds 25 ml/kg/day (20 ml): the feeds are not taken off,
// so the child gets 96 + 20 = 116 ml/day, 145 ml/kg/day, and a line says why.
TEST_P(Safety, TrophicFeedsAreNotTakenOffAndTheActualFluidShowsIt) {
    w.Type("e_MT", "0,8");
    w.Type("e_TotalWater_kg", "120");
    w.Type("e_SumVolume_kg", "25");
    ExpectShown(w, {{"e_TotalVolume", "96,00"},
                    {"e_EntVol", "20,00"},
                    {"e_InjVolume", "96,00"},
                    {"e_ActualFluid_kg", "145,00"}});
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Энтеральный объем 20,00 мл/сутки не вычтен из объема жидкости"}));

    // A bigger feed is taken off the fluid: the child gets what was prescribed.
    w.Type("e_SumVolume_kg", "30");
    ExpectShown(w, {{"e_InjVolume", "72,00"}, {"e_ActualFluid_kg", "120,00"}});
    EXPECT_TRUE(Lines().empty());
}

// The actual fluid counts every route: main solution, fat emulsion, medications, feeds.
TEST_P(Safety, ActualFluidIncludesTheFatEmulsionMedicationsAndAnOverrun) {
    w.Type("e_MT", "1,5");
    w.Type("e_TotalWater_kg", "150");
    w.Type("e_ParFat_kg", "2"); // 15 ml
    w.Type("e_PreparatVolume", "5");
    ExpectShown(w, {{"e_SummaryVolume", "205,00"}, {"e_ActualFluid_kg", "150,00"}});
    // More in the bag than the day's fluid: no water, and the child gets more.
    w.Type("e_TotalWater_kg", "10"); // 15 ml for 20 ml of fat emulsion and medications
    ExpectShown(w, {{"e_InjVolume", ""}, {"e_ActualFluid_kg", "13,33"}});
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Объем растворов превышает суточный объем жидкости на 5,00 мл"}));
}

// Needs in mg/kg/day shown in mmol/kg/day: 23.0, 39.1, 40.08 and 24.3 mg per mmol.
TEST_P(Safety, ElectrolyteNeedsShowInMillimoles) {
    const struct {
        const char *need, *mg, *mmolField, *mmol;
    } cases[] = {
        {"e_NeedNa_kg", "46", "e_NeedNa_mmol", "2,00"},
        {"e_NeedK_kg", "78,2", "e_NeedK_mmol", "2,00"},
        {"e_NeedCa_kg", "40", "e_NeedCa_mmol", "1,00"}, // 0.998
        {"e_NeedMg_kg", "6", "e_NeedMg_mmol", "0,25"},
    };
    for (const auto &c : cases) {
        w.Type(c.need, c.mg);
        EXPECT_EQ(w.Text(c.mmolField), c.mmol) << c.need;
    }
    // Without a weight as well: the unit is per kilogram.
    EXPECT_FALSE(w.model.BodyWeight.valid);
    w.Type("e_NeedCa_kg", "");
    ExpectShown(w, {{"e_NeedCa_mmol", ""}, {"e_NeedNa_mmol", "2,00"}});
}

INSTANTIATE_TEST_SUITE_P(Separators, Safety, ::testing::Values(',', '.'));

} // namespace
