#include "FakeWindow.h"
#include "calc/Electrolytes.h"
#include "calc/Utf8Cp1251.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

class CatalogueDisplay : public BothSeparators {};

TEST(Catalogue, SeventeenFeedsWithItemEightSpelledDifferentlyInTheList) {
    NutritionModel model;
    model.FillCatalogue();
    const auto &list = EnteralPreparatListTexts();
    for (int i = 0; i < NutritionModel::EnteralFeedCount; ++i) {
        EXPECT_TRUE(model.EnteralCatalogue[i].valid);
        EXPECT_EQ(model.EnteralCatalogue[i].index, i);
        if (i != 8) {
            EXPECT_EQ(list[i], model.EnteralCatalogue[i].name);
        }
    }
    for (int i = NutritionModel::EnteralFeedCount; i < NutritionModel::CatalogueSize; ++i)
        EXPECT_FALSE(model.EnteralCatalogue[i].valid);
    EXPECT_EQ(list[1], Utf8ToCp1251("Грудное молоко зрелое"));
    EXPECT_EQ(list[8], "Similac Special Care");

    model.EnteralPreparatChosen(8);
    EXPECT_EQ(model.EnteralFeeding.preparat.name, "Semilac Special Care");
    EXPECT_EQ(model.EnteralFeeding.preparat.index, 8);
    EXPECT_TRUE(model.EnteralFeeding.preparat.valid);
}

TEST(Catalogue, ParenteralSolutionsReceiveTheirPreparations) {
    NutritionModel model;
    model.FillCatalogue();
    EXPECT_EQ(model.AminoAcidSolution.preparat.name, Utf8ToCp1251("Аминовен инфант 10%"));
    EXPECT_EQ(model.FatEmulsion.preparat.index, 2);
    EXPECT_EQ(model.GlucoseSolution.preparat.concentration, 0.4f);
    EXPECT_TRUE(model.GlucoseSolution.preparat.valid);
}

TEST_P(CatalogueDisplay, SolutionVolumesFollowTheConcentration) {
    w.Type("e_ParProtein_kg", "3");
    w.Type("e_ParFat_kg", "2");
    w.Type("e_NeedCarbon_kg", "10"); // proposes 10 g/kg/day of glucose
    ExpectShown(w, {{"e_ProteinVolume_kg", "30,00"},
                    {"e_FatVolume_kg", "10,00"},
                    {"e_ParCarbon_kg", "10,00"},
                    {"e_CarbonVolume_kg", "25,00"}});
}

// Volume = dose × weight × ml per mmol, with the strength of the vial the volume is drawn from:
// calcium gluconate 10 % holds 0.232 mmol Ca/ml (4.31 ml/mmol), magnesium sulfate 25 % 1.01 mmol
// Mg/ml (0.99 ml/mmol). The caption beside each dose states that strength.
TEST_P(CatalogueDisplay, ElectrolyteVolumeIsDoseTimesWeightTimesMlPerMmolOfTheVial) {
    struct Case {
        const char *dose;
        const char *typed;
        const char *perDay;
        const char *day;
        Electrolyte electrolyte;
        const char *strength;
    };
    const Case cases[] = {
        {"e_KCl_kg", "2", "e_KCl_day", "5,55", Electrolyte::KCl, "(0,541 ммоль/мл)"},
        {"e_Ca_kg", "2", "e_Ca_day", "12,93", Electrolyte::CaGluconate, "(0,232 ммоль/мл)"},
        {"e_NaCl10_kg", "1", "e_NaCl10_day", "0,88", Electrolyte::NaCl10, "(1,70 ммоль/мл)"},
        {"e_NaCl9_kg", "1", "e_NaCl9_day", "10,00", Electrolyte::NaCl09, "(0,150 ммоль/мл)"},
        {"e_MgSO4_kg", "1", "e_MgSO4_day", "1,49", Electrolyte::MgSO4, "(1,01 ммоль/мл)"},
    };
    w.Type("e_MT", "1,5");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dose);
        w.Type(c.dose, c.typed);
        EXPECT_EQ(w.Text(c.perDay), c.day);
        std::string strength = Utf8ToCp1251(c.strength);
        strength[2] = GetParam();
        EXPECT_EQ(StrengthCaption(c.electrolyte, GetParam()), strength);
    }
    // The programme column shows the same volumes.
    ExpectShown(w, {{"e_KCl", "5,55"}, {"e_Ca", "12,93"}, {"e_MgSO4", "1,49"}});
    EXPECT_EQ(w.fields["e_Ca_day"], GetParam() == ',' ? "12,93" : "12.93");
}

// Transitional milk lies between colostrum and mature milk; the preterm formula has the protein
// its label states. 150 ml/kg/day of each:
TEST_P(CatalogueDisplay, CorrectedFeedsGiveTheirLabelledNutrients) {
    const struct {
        int feed;
        const char *protein, *fat, *carbohydrate;
    } cases[] = {
        {0, "2,40", "5,25", "9,90"},  // transitional milk 1.6 / 3.5 / 6.6 g per 100 ml
        {1, "1,80", "6,00", "10,50"}, // mature milk, unchanged
        {8, "4,05", "6,60", "12,90"}, // the preterm formula, 2.7 g protein per 100 ml
    };
    w.Type("e_SumVolume_kg", "150");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.feed);
        w.Choose(c.feed);
        ExpectShown(w, {{"e_EntProtein_kg", c.protein},
                        {"e_EntFat_kg", c.fat},
                        {"e_EntCarbon_kg", c.carbohydrate}});
    }
}

TEST(Catalogue, ChoosingOutsideTheFilledListDoesNothing) {
    FakeWindow w;
    w.Type("e_SumVolume_kg", "150");
    for (int index : {-1, 17, 19, 20}) {
        EXPECT_TRUE(w.model.EnteralPreparatChosen(index).empty());
        EXPECT_FALSE(w.model.EnteralFeeding.preparat.valid);
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, CatalogueDisplay, ::testing::Values(',', '.'));

} // namespace
