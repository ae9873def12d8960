#include "calc/DisplayTable.h"

#include "calc/DisplayText.h"

#include <cassert>

namespace velmora {

std::string DisplayRow::Text(char decimalSeparator) const {
    if (!present)
        return {};
    return whole ? FormatWholeQuantity(value) : FormatQuantity(value, decimalSeparator);
}

void DisplayTable::Push(const DisplayRow &row) {
    assert(size_ < Capacity);
    if (size_ < Capacity)
        rows_[size_++] = row;
}

void DisplayTable::Add(std::string_view control, const DataItem &item) {
    Push({control, item.value, item.valid, false});
}

void DisplayTable::AddInput(std::string_view control, const DataItem &item) {
    Push({control, item.value, item.valid, true});
}

void DisplayTable::Add(std::string_view control, float value) {
    Push({control, value, value > 0.0f, false});
}

void DisplayTable::AddWhole(std::string_view control, const DataItem &item) {
    Push({control, item.value, item.valid, false, true});
}

const DisplayRow *DisplayTable::Find(std::string_view control) const {
    for (const DisplayRow &row : *this)
        if (row.control == control)
            return &row;
    return nullptr;
}

} // namespace velmora
