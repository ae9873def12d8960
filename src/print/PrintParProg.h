#pragma once

#include "print/PrintProcess.h"

namespace velmora {

// Protocol section: the 24-hour programme, the daily volume of each solution and its total.
class PrintParProg : public PrintProcess {
public:
    using PrintProcess::PrintProcess;

    void FillRows() override;
    void PrintExtra() override;

private:
    // "ИТОГО:", the main solution's volume and its unit, drawn bold in the table's columns.
    Row TotalLine() const;
};

} // namespace velmora
