#pragma once

#include "print/PrintProcess.h"

#include <string>
#include <vector>

namespace velmora {

// Protocol section "Предупреждения": the safety indicators that hold when the protocol is printed,
// one line each, in bold. Nothing at all is printed when none holds.
class PrintWarnings : public PrintProcess {
public:
    PrintWarnings(Canvas &canvas, const PrintContext &context);

    bool HasLines() const { return !lines_.empty(); }
    // The title and the lines from PageY on. A line wider than the page goes on below, at a blank,
    // indented; a line is never split across two pages.
    void Print();

private:
    std::vector<std::string> Wrapped(const std::string &line);

    std::vector<std::string> lines_;
};

} // namespace velmora
