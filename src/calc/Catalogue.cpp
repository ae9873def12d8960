// The products the calculator knows. Compositions are fixed; the doctor cannot edit them.
#include "calc/NutritionModel.h"
#include "calc/Utf8Cp1251.h"

namespace velmora {

namespace {

struct Feed {
    const char *name;                         // UTF-8 here, code page 1251 in the model
    float protein, fat, carbohydrate, energy; // per 100 ml
};

// Composition per 100 ml of the ready feed, each row with the source it was checked against.
// A value is changed only where it differed by more than 10 % from that source (see README).
// "Manufacturer's data" are the makers' published figures for these products as known when the
// table was checked, not re-read from a tin in hand: a new label prevails.
constexpr std::array<Feed, NutritionModel::EnteralFeedCount> Feeds{{
    // Term milk of the second week of lactation, between colostrum and mature milk (Gidrewicz
    // and Fenton, BMC Pediatrics 2014;14:216; Lawrence and Lawrence, Breastfeeding, composition
    // of colostrum, transitional and mature milk): protein about 1.6 g, fat 3.2 to 3.5 g,
    // lactose 6.4 to 6.7 g, 64 to 67 kcal. Was 2.2 / 4.4 / 7.7 / 81.5, above mature milk.
    {"Грудное молоко переходное", 1.6f, 3.5f, 6.6f, 67.0f},
    // Mature milk: protein 0.9 to 1.3 g, fat 3.9 to 4.5 g, carbohydrate 7.0 g, 65 to 70 kcal
    // (I. Ya. Kon, Детское питание и средства ухода за детьми в России, 1998; Gidrewicz and
    // Fenton 2014).
    {"Грудное молоко зрелое", 1.2f, 4.0f, 7.0f, 70.0f},
    // Mature milk with the manufacturer's fortifier at its labelled dose (manufacturer's
    // data): protein and energy of fortified milk as usually stated, 1.9 g and 80 to 85 kcal.
    {"Грудное молоко+ Friso", 1.9f, 4.0f, 9.2f, 82.0f},
    // Preterm formulas at the labelled dilution (manufacturers' product data, 80 kcal per
    // 100 ml; protein 2.9 to 3.2 g per 100 kcal).
    {"Пре-нутрилон", 2.5f, 4.4f, 7.6f, 80.0f},
    {"ПреНАН 15%", 2.3f, 4.2f, 8.6f, 80.0f},
    // The same powder at 13.5 %: 70 kcal, the nutrients in proportion (2.0 g protein; the stated
    // 2.2 is within 10 %).
    {"ПреНАН 13,5%", 2.2f, 3.6f, 7.5f, 70.0f},
    // Semi-elemental formula with medium-chain fat (manufacturer's product data: 66 kcal, 1.8 g
    // protein, 3.6 g fat, 6.7 to 7.0 g carbohydrate).
    {"Пепти -ТСЦ", 1.8f, 3.6f, 7.0f, 65.0f},
    // Term formula (manufacturer's label: 66 to 67 kcal, 1.4 g protein, 3.5 g fat, 7.3 g
    // carbohydrate).
    {"Semilac Premium 1*", 1.42f, 3.46f, 7.23f, 67.0f},
    // Preterm formula 24 kcal/fl oz, current label (the "High Protein" label Health Canada
    // published for the product in 2022): per 100 ml 81 kcal, 2.69 g protein, 4.4 g fat, 8.1 g
    // carbohydrate. Protein was 2.2; the older 3.0 g per 100 kcal version has 2.43, also more
    // than 10 % above it.
    {"Semilac Special Care", 2.7f, 4.4f, 8.6f, 83.0f},
    // Post-discharge formula 22 kcal/fl oz (manufacturer's data per 100 kcal: 2.8 g protein,
    // 5.5 g fat, 10.1 g carbohydrate, i.e. 2.1 / 4.1 / 7.5 per 100 ml at 74 kcal).
    {"Semilac Neosure", 1.9f, 4.1f, 7.7f, 74.0f},
    // Term formula (manufacturer's label: 66 to 68 kcal, 1.4 g protein, 3.5 to 3.8 g fat, 7.3 to
    // 7.4 g carbohydrate).
    {"Semilac 1", 1.42f, 3.46f, 7.39f, 66.4f},
    // Soy formula (manufacturer's data per 100 kcal: 2.45 g protein, 5.46 g fat, 10.3 g
    // carbohydrate, i.e. 1.7 / 3.7 / 7.0 per 100 ml at 68 kcal).
    {"Semilac Isomil", 1.71f, 3.48f, 7.2f, 67.0f},
    // Partly hydrolysed formula (manufacturer's label: 66 kcal, 1.5 g protein, 3.2 to 3.5 g fat,
    // 7.4 to 7.8 g carbohydrate).
    {"Semilac Гипоаллергенный", 1.5f, 3.22f, 7.76f, 66.0f},
    // Term formulas of the same maker (manufacturer's labels: 66 kcal, 1.3 to 1.6 g protein,
    // 3.4 g fat, 7.1 to 7.4 g carbohydrate; the fermented one 3.1 g fat and 8.0 g
    // carbohydrate).
    {"Nutrilon 1", 1.3f, 3.4f, 7.4f, 65.8f},
    {"Nutrilon Комфорт 1", 1.5f, 3.4f, 7.1f, 65.0f},
    {"Nutrilon Гипоаллергенный 1", 1.5f, 3.4f, 7.2f, 65.4f},
    {"Nutrilon Кисломолочный 1", 1.4f, 3.1f, 8.0f, 65.8f},
}};

// The list shows this one feed under another spelling than the catalogue (and the protocol).
constexpr int RenamedListItem = 8;
constexpr const char *RenamedListText = "Similac Special Care";

void FillParenteral(ParenteralPreparat &preparat, const char *name, int index,
                    float concentration) {
    preparat.Reset();
    preparat.SetName(Utf8ToCp1251(name));
    preparat.SetIndex(index);
    preparat.SetConcentration(concentration);
    preparat.SetValid(true);
}

} // namespace

void NutritionModel::FillCatalogue() {
    FillParenteral(AminoAcidPreparat, "Аминовен инфант 10%", 1, 0.1f);
    FillParenteral(FatEmulsionPreparat, "Жировая эмульсия 20%", 2, 0.2f);
    FillParenteral(GlucosePreparat, "Глюкоза 40%", 3, 0.4f);

    for (int i = 0; i < EnteralFeedCount; ++i) {
        EnteralPreparat &entry = EnteralCatalogue[i];
        const Feed &feed = Feeds[i];
        entry.Reset();
        entry.SetName(Utf8ToCp1251(feed.name));
        entry.SetIndex(i);
        entry.SetProtein(feed.protein);
        entry.SetFat(feed.fat);
        entry.SetCarbohydrate(feed.carbohydrate);
        entry.SetEnergy(feed.energy);
        entry.SetValid(true);
    }

    AminoAcidSolution.preparat.Assign(AminoAcidPreparat);
    FatEmulsion.preparat.Assign(FatEmulsionPreparat);
    GlucoseSolution.preparat.Assign(GlucosePreparat);
}

const std::array<std::string, NutritionModel::EnteralFeedCount> &EnteralPreparatListTexts() {
    static const auto texts = [] {
        std::array<std::string, NutritionModel::EnteralFeedCount> list;
        for (int i = 0; i < NutritionModel::EnteralFeedCount; ++i)
            list[i] = Utf8ToCp1251(i == RenamedListItem ? RenamedListText : Feeds[i].name);
        return list;
    }();
    return texts;
}

} // namespace velmora
