#include "calc/Osmolarity.h"

namespace velmora {

namespace {

// mOsm contributed per gram or per millimole. Amino acids average about 100 g/mol, glucose
// (anhydrous) 180 g/mol; each cation brings its anion along (chloride, gluconate, sulfate), and
// calcium gluconate a little more than two particles in solution.
constexpr double AminoAcidsPerG = 10.0;
constexpr double GlucosePerG = 5.0;
constexpr double MonovalentPerMmol = 2.0;
constexpr double CalciumPerMmol = 2.8;
constexpr double MagnesiumPerMmol = 2.0;

} // namespace

double EstimateOsmolarity(const MainSolutionContent &content, double volumeMl) {
    if (!(volumeMl > 0.0))
        return 0.0;
    const double milliosmoles =
        AminoAcidsPerG * content.aminoAcidsG + GlucosePerG * content.glucoseG +
        MonovalentPerMmol * (content.sodiumMmol + content.potassiumMmol) +
        CalciumPerMmol * content.calciumMmol + MagnesiumPerMmol * content.magnesiumMmol;
    return milliosmoles / (volumeMl / 1000.0);
}

} // namespace velmora
