#include "calc/SafetyIndicators.h"

#include "calc/DisplayText.h"
#include "calc/NutritionModel.h"
#include "calc/Utf8Cp1251.h"

#include <cmath>

namespace velmora {

namespace {

// How an indicator's number is shown and compared: as the window shows it, two decimals, or the
// osmolarity as a whole number.
enum class Shown { TwoDecimals, Whole };
// Whether the indicator holds above its limit or up to it.
enum class Holds { Above, AtMost };

struct Threshold {
    Indicator indicator;
    double limit;
    Holds holds;
    Shown shown;
    const char *line; // UTF-8; {v} is the value, {t} the limit
};

// The thresholds, one row per indicator, in the order the lines are listed.
//
// Sources:
// - Peripheral osmolarity 900 mOsm/L: ASPEN Parenteral Nutrition Safety Consensus
//   Recommendations (Ayers et al., JPEN 2014;38:296-333): parenteral nutrition above
//   900 mOsm/L is given through a central vein only.
// - Peripheral glucose 12.5 %: ASPEN clinical guidelines on parenteral nutrition ordering and
//   compounding (Boullata et al., JPEN 2014;38:334-377), same consensus: in neonates a peripheral
//   vein takes dextrose up to 12.5 %.
// - Glucose rate 12 mg/kg/min: ESPGHAN/ESPEN/ESPR/CSPEN guidelines on paediatric parenteral
//   nutrition 2018, carbohydrates (Mesotten et al., Clin Nutr 2018;37:2337-2343): at most
//   12 mg/kg/min (17.3 g/kg/day) in preterm and term newborns.
// - Amino acids 4 g/kg/day: same guidelines, amino acids (van Goudoever et al., Clin Nutr
//   2018;37:2315-2323): preterm infants 2.5 to 3.5 g/kg/day, not above 3.5-4.
// - Lipids 4 g/kg/day: same guidelines, lipids (Lapillonne et al., Clin Nutr 2018;37:2324-2336):
//   parenteral lipid should not exceed 4 g/kg/day.
// - Fluid overrun: arithmetic; the dilution water that would close the day's fluid is negative.
// - Enteral volume up to 20 ml/day: the programme's own rule
// (NutritionModel::TrophicEnteralVolume).
// - Sodium 7, potassium 5, calcium 4, magnesium 1 mmol/kg/day: above the highest intake any
//   neonatal guideline gives (ESPGHAN/ESPEN/ESPR/CSPEN 2018, fluid and electrolytes, Jochum et
//   al., Clin Nutr 2018;37:2344-2353: sodium up to 7 for the smallest preterm infants, potassium
//   2 to 5; calcium, phosphorus and magnesium, Mihatsch et al., Clin Nutr 2018;37:2360-2365:
//   calcium 1.6 to 3.5, magnesium 0.2 to 0.3). A dose beyond them is most likely a need in mg
//   typed into a field that doses in mmol.
constexpr std::array<Threshold, IndicatorCount> Thresholds{{
    {Indicator::PeripheralOsmolarity, 900, Holds::Above, Shown::Whole,
     "Осмолярность основного раствора {v} мОсм/л (> {t}): только центральный венозный доступ"},
    {Indicator::PeripheralGlucose, 12.5, Holds::Above, Shown::TwoDecimals,
     "Концентрация глюкозы {v} % (> {t} %): только центральный венозный доступ"},
    {Indicator::GlucoseRate, 12, Holds::Above, Shown::TwoDecimals,
     "Скорость поступления глюкозы {v} мг/кг/мин выше {t}"},
    {Indicator::AminoAcids, 4, Holds::Above, Shown::TwoDecimals,
     "Аминокислоты {v} г/кг/сутки выше {t}"},
    {Indicator::Lipids, 4, Holds::Above, Shown::TwoDecimals, "Жиры {v} г/кг/сутки выше {t}"},
    {Indicator::FluidOverrun, 0, Holds::Above, Shown::TwoDecimals,
     "Объем растворов превышает суточный объем жидкости на {v} мл"},
    {Indicator::EnteralNotCounted, NutritionModel::TrophicEnteralVolume, Holds::AtMost,
     Shown::TwoDecimals, "Энтеральный объем {v} мл/сутки не вычтен из объема жидкости"},
    {Indicator::Sodium, 7, Holds::Above, Shown::TwoDecimals,
     "Натрий {v} ммоль/кг/сутки выше {t}: проверьте единицы (мг или ммоль)"},
    {Indicator::Potassium, 5, Holds::Above, Shown::TwoDecimals,
     "Калий {v} ммоль/кг/сутки выше {t}: проверьте единицы (мг или ммоль)"},
    {Indicator::Calcium, 4, Holds::Above, Shown::TwoDecimals,
     "Кальций {v} ммоль/кг/сутки выше {t}: проверьте единицы (мг или ммоль)"},
    {Indicator::Magnesium, 1, Holds::Above, Shown::TwoDecimals,
     "Магний {v} ммоль/кг/сутки выше {t}: проверьте единицы (мг или ммоль)"},
}};

constexpr bool InTableOrder() {
    for (std::size_t i = 0; i < Thresholds.size(); ++i)
        if (static_cast<std::size_t>(Thresholds[i].indicator) != i)
            return false;
    return true;
}
static_assert(InTableOrder(), "one row per indicator, in the order of the enumeration");

const Threshold &ThresholdOf(Indicator indicator) {
    return Thresholds[static_cast<std::size_t>(indicator)];
}

// Whether a present value passes its threshold, judged on the number the doctor reads. Most
// values are far from their limit; only those within the last shown digit are rounded.
bool Passes(const Threshold &t, float value) {
    if (!(value > 0.0f) || !std::isfinite(value))
        return false;
    if (t.holds == Holds::AtMost)
        return value <= t.limit;
    if (value <= t.limit)
        return false;
    // The whole-number limits are integers: a value shows above one from half a unit past it.
    if (t.shown == Shown::Whole)
        return value >= t.limit + 0.5;
    if (value >= t.limit + 0.01)
        return true;
    return ShownCents(value) > static_cast<unsigned long long>(std::llround(t.limit * 100));
}

// The value an indicator judges, and whether there is one.
struct Reading {
    bool present;
    float value;
};

Reading Of(const DataItem &item) {
    return {item.IsValid(), item.value};
}

Reading ReadingOf(const NutritionModel &m, Indicator indicator) {
    switch (indicator) {
    case Indicator::PeripheralOsmolarity:
        return Of(m.MainSolutionOsmolarity);
    case Indicator::PeripheralGlucose:
        return {m.GlucoseConcentration > 0.0f, m.GlucoseConcentration};
    case Indicator::GlucoseRate:
        return Of(m.GlucoseRate.perKg);
    case Indicator::AminoAcids:
        return Of(m.AminoAcidSolution.dose.amount.perKg);
    case Indicator::Lipids:
        return Of(m.FatEmulsion.dose.amount.perKg);
    case Indicator::FluidOverrun:
        return Of(m.FluidVolumeExcess);
    case Indicator::EnteralNotCounted:
        return Of(m.EnteralFeeding.volume.perDay);
    case Indicator::Sodium: {
        // Both sodium solutions together.
        const DataItem &strong = m.NaCl10Dose.perKg, &saline = m.NaCl09Dose.perKg;
        return {strong.IsValid() || saline.IsValid(), strong.OrZero() + saline.OrZero()};
    }
    case Indicator::Potassium:
        return Of(m.KClDose.perKg);
    case Indicator::Calcium:
        return Of(m.CaGluconateDose.perKg);
    case Indicator::Magnesium:
        return Of(m.MgSO4Dose.perKg);
    }
    return {false, 0.0f};
}

// The line patterns in code page 1251, converted once.
const std::array<std::string, IndicatorCount> &LinePatterns() {
    static const auto patterns = [] {
        std::array<std::string, IndicatorCount> converted;
        for (std::size_t i = 0; i < Thresholds.size(); ++i)
            converted[i] = Utf8ToCp1251(Thresholds[i].line);
        return converted;
    }();
    return patterns;
}

void ReplaceAll(std::string &text, const std::string &field, const std::string &by) {
    for (auto at = text.find(field); at != std::string::npos; at = text.find(field, at + by.size()))
        text.replace(at, field.size(), by);
}

} // namespace

std::string IndicatorLine::Text(char decimalSeparator) const {
    const Threshold &t = ThresholdOf(indicator);
    std::string text = LinePatterns()[static_cast<std::size_t>(indicator)];
    ReplaceAll(text, "{v}",
               t.shown == Shown::Whole ? FormatWholeQuantity(value)
                                       : FormatQuantity(value, decimalSeparator));
    ReplaceAll(text, "{t}", FormatLimit(t.limit, decimalSeparator));
    return text;
}

bool IndicatorList::Contains(Indicator indicator) const {
    for (const IndicatorLine &line : *this)
        if (line.indicator == indicator)
            return true;
    return false;
}

bool IndicatorList::operator==(const IndicatorList &other) const {
    if (size_ != other.size_)
        return false;
    for (std::size_t i = 0; i < size_; ++i)
        if (!(lines_[i] == other.lines_[i]))
            return false;
    return true;
}

double IndicatorLimit(Indicator indicator) {
    return ThresholdOf(indicator).limit;
}

IndicatorList EvaluateIndicators(const NutritionModel &model) {
    IndicatorList list;
    for (const Threshold &t : Thresholds) {
        const Reading reading = ReadingOf(model, t.indicator);
        if (reading.present && Passes(t, reading.value))
            list.Add({t.indicator, reading.value});
    }
    return list;
}

} // namespace velmora
