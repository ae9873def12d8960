#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace velmora {

class NutritionModel;

// A programme can be arithmetically right and still unsafe to give. Each indicator is a line the
// doctor reads beside the programme when it holds; none of them stops typing, opens a box or
// changes a number.
enum class Indicator {
    PeripheralOsmolarity, // the main solution needs a central line by its osmolarity
    PeripheralGlucose,    // ... or by its glucose concentration
    GlucoseRate,          // parenteral glucose above what a newborn can oxidise
    AminoAcids,           // parenteral amino acids above the guidelines
    Lipids,               // parenteral fat above the guidelines
    FluidOverrun,         // the programme's parts exceed the day's fluid volume
    EnteralNotCounted,    // a trophic enteral volume is not taken off the fluid volume
    Sodium,               // electrolyte doses no neonatal guideline reaches: mg typed as mmol?
    Potassium,
    Calcium,
    Magnesium,
};
inline constexpr std::size_t IndicatorCount = 11;

// One indicator that holds, with the number its line shows.
struct IndicatorLine {
    Indicator indicator = Indicator::PeripheralOsmolarity;
    float value = 0.0f;

    // The line in code page 1251, its numbers with the user's decimal separator.
    std::string Text(char decimalSeparator) const;
    bool operator==(const IndicatorLine &) const = default;
};

// The indicators that hold, in the order of the thresholds table. Fixed capacity: it is
// evaluated on every keystroke and must not allocate.
class IndicatorList {
public:
    void Add(const IndicatorLine &line) {
        if (size_ < lines_.size())
            lines_[size_++] = line;
    }
    const IndicatorLine *begin() const { return lines_.data(); }
    const IndicatorLine *end() const { return lines_.data() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool Contains(Indicator indicator) const;
    bool operator==(const IndicatorList &other) const;

private:
    std::array<IndicatorLine, IndicatorCount> lines_{};
    std::size_t size_ = 0;
};

// The limit beyond which an indicator holds (for EnteralNotCounted: up to which).
double IndicatorLimit(Indicator indicator);

// Every indicator that holds for the model as it stands.
IndicatorList EvaluateIndicators(const NutritionModel &model);

} // namespace velmora
