#pragma once

#include <array>
#include <string>

namespace velmora {

// The electrolyte stock solutions the programme doses, in the order of the window.
enum class Electrolyte { KCl, CaGluconate, NaCl10, NaCl09, MgSO4 };
inline constexpr int ElectrolyteCount = 5;

// One stock solution: how many millilitres of it hold one millimole of its cation. A dose in
// mmol/kg/day times the weight times this gives the daily volume to draw up.
struct ElectrolyteSolution {
    Electrolyte electrolyte;
    const char *name; // UTF-8, as the programme names the solution
    double mlPerMmol;
};

// The five strengths, each with the product it was taken from (see the .cpp).
const std::array<ElectrolyteSolution, ElectrolyteCount> &ElectrolyteSolutions();
double MlPerMmol(Electrolyte electrolyte);

// The strength as a vial states it, in code page 1251: "(0,232 ммоль/мл)", three significant
// digits with the user's separator. It is the inverse of the factor the volumes are computed
// with, so the label beside a volume always describes the solution that volume is of.
std::string StrengthCaption(Electrolyte electrolyte, char decimalSeparator);

// The four minerals whose daily needs are entered in milligrams.
enum class Mineral { Sodium, Potassium, Calcium, Magnesium };

// Milligrams per millimole (the molar mass), to show a need in the unit the programme doses in.
double MgPerMmol(Mineral mineral);

} // namespace velmora
