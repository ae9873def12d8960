// DataItem::ParseText with both decimal separators: any text gives an outcome, never a crash,
// and only a Valid outcome leaves a value, which then lies within the limits.
#include "FuzzSupport.h"

#include "calc/DataItem.h"

#include <cmath>
#include <cstdint>
#include <string_view>

using velmora::DataItem;
using velmora::ParseOutcome;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    for (const char separator : {',', '.'}) {
        for (DataItem item : {DataItem(), DataItem(0.1, 5.0), DataItem(0, 100)}) {
            const ParseOutcome outcome = item.ParseText(text, separator);
            FUZZ_CHECK(item.IsValid() == (outcome == ParseOutcome::Valid));
            FUZZ_CHECK(item.IsTooHigh() == (outcome == ParseOutcome::TooHigh));
            FUZZ_CHECK(item.IsTooLow() == (outcome == ParseOutcome::TooLow));
            FUZZ_CHECK((outcome == ParseOutcome::Empty) == text.empty());
            if (item.IsValid()) {
                FUZZ_CHECK(std::isfinite(item.Value()));
                FUZZ_CHECK(item.Value() >= item.min && item.Value() <= item.max);
            } else {
                FUZZ_CHECK(item.OrZero() == 0.0f);
            }
        }
    }
    return 0;
}
