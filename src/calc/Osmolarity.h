#pragma once

namespace velmora {

// What one day's main solution holds: grams of the two substrates, millimoles of each cation.
struct MainSolutionContent {
    double aminoAcidsG = 0;
    double glucoseG = 0;
    double sodiumMmol = 0;
    double potassiumMmol = 0;
    double calciumMmol = 0;
    double magnesiumMmol = 0;
};

// The osmolarity of the main solution in mOsm/L, as pharmacists estimate it at the bedside:
//
//   [10 × amino acids (g) + 5 × glucose (g) + 2 × (Na + K) (mmol) + 2.8 × Ca (mmol)
//    + 2 × Mg (mmol)] ÷ volume (L)
//
// This is an estimate, not a measurement: against the osmolarity measured in compounded bags it
// is good to a few percent, enough to decide between a peripheral and a central line. 0 when the
// volume is not positive.
double EstimateOsmolarity(const MainSolutionContent &content, double volumeMl);

} // namespace velmora
