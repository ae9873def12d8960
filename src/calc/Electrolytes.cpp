#include "calc/Electrolytes.h"

#include "calc/Utf8Cp1251.h"

#include <cmath>
#include <cstddef>

namespace velmora {

namespace {

// Millilitres per millimole of the cation, from the amount of salt per millilitre the product
// declares and the salt's molar mass:
// - KCl 4 %: 40 mg/ml ÷ 74.55 mg/mmol = 0.537 mmol K/ml, 1.86 ml/mmol; 1.85 is within 1 %.
// - Calcium gluconate 10 %: 100 mg/ml of calcium gluconate holds 9.3 mg elemental calcium per ml
//   (0.465 mEq/ml, as the injection's label states): 9.3 ÷ 40.08 = 0.232 mmol Ca/ml, 4.31 ml/mmol.
// - NaCl 10 %: 100 mg/ml ÷ 58.44 mg/mmol = 1.71 mmol Na/ml, 0.584 ml/mmol; 0.588 is within 1 %.
// - NaCl 0.9 %: 9 mg/ml ÷ 58.44 mg/mmol = 0.154 mmol Na/ml, 6.49 ml/mmol; the customary
//   0.15 mmol/ml gives 6.667 ml/mmol, 3 % more than that, as the unit has always dosed it.
// - Magnesium sulfate 25 %: 250 mg/ml of the heptahydrate (the salt injection solutions state)
//   ÷ 246.47 mg/mmol = 1.01 mmol Mg/ml, 0.99 ml/mmol.
constexpr std::array<ElectrolyteSolution, ElectrolyteCount> Solutions{{
    {Electrolyte::KCl, "KCl 4%", 1.85},
    {Electrolyte::CaGluconate, "Глюконат Ca 10%", 4.31},
    {Electrolyte::NaCl10, "NaCl 10%", 0.588},
    {Electrolyte::NaCl09, "NaCl 0,9%", 6.667},
    {Electrolyte::MgSO4, "MgSO4 25%", 0.99},
}};

// Standard atomic weights (IUPAC), rounded as the needs are usually converted at the bedside.
constexpr double MineralMgPerMmol[] = {
    23.0,  // sodium, 22.99
    39.1,  // potassium, 39.10
    40.08, // calcium
    24.3,  // magnesium, 24.305
};

} // namespace

const std::array<ElectrolyteSolution, ElectrolyteCount> &ElectrolyteSolutions() {
    return Solutions;
}

double MlPerMmol(Electrolyte electrolyte) {
    return Solutions[static_cast<int>(electrolyte)].mlPerMmol;
}

std::string StrengthCaption(Electrolyte electrolyte, char decimalSeparator) {
    const double mmolPerMl = 1.0 / MlPerMmol(electrolyte);
    // Three significant digits: 0,232 and 1,70 mmol/ml alike. Digits by hand: the C library's
    // number formatting follows the process locale, which the GUI sets.
    const int decimals = mmolPerMl < 1.0 ? 3 : 2;
    const long long scale = decimals == 3 ? 1000 : 100;
    const long long scaled = std::llround(mmolPerMl * static_cast<double>(scale));
    std::string fraction = std::to_string(scaled % scale);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    return "(" + std::to_string(scaled / scale) + decimalSeparator + fraction +
           Utf8ToCp1251(" ммоль/мл)");
}

double MgPerMmol(Mineral mineral) {
    return MineralMgPerMmol[static_cast<int>(mineral)];
}

} // namespace velmora
