#pragma once

#include <array>
#include <utility>

// The 24-hour programme example after the weight of 1.5 kg: fluid 150 ml/kg/day, amino acids 3
// and fat 2 g/kg/day, glucose 6 mg/kg/min, KCl 2, calcium gluconate 2, NaCl 10 % 1 and MgSO4
// 1 mmol/kg/day, 5 ml/day of medications; (field, text typed with a comma).
inline constexpr std::array<std::pair<const char *, const char *>, 9> ProgrammeExampleInputs{{
    {"e_TotalWater_kg", "150"},
    {"e_ParProtein_kg", "3"},
    {"e_ParFat_kg", "2"},
    {"e_CarbonRate_kg", "6"},
    {"e_KCl_kg", "2"},
    {"e_Ca_kg", "2"},
    {"e_NaCl10_kg", "1"},
    {"e_MgSO4_kg", "1"},
    {"e_PreparatVolume", "5"},
}};
