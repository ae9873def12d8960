#include "print/PrintCommand.h"

#include "print/PrintBalanceData.h"
#include "print/PrintEntData.h"
#include "print/PrintInfData.h"
#include "print/PrintParData.h"
#include "print/PrintParProg.h"
#include "print/PrintText.h"
#include "print/PrintWarnings.h"

#include <iterator>

namespace velmora {

namespace {

void PrintParenteralData(Canvas &canvas, const PrintContext &context) {
    PrintParData section(canvas, context);
    section.FillRows();
    section.MeasureColumns();
    section.PrintHeader();
    section.PrintTitle(PrintText(u8"Парентеральное питание"));
    section.SkipTitleGap();
    section.PrintColumnHeads();
    section.PrintTable();
    section.PrintRule();
}

void PrintProgramme(Canvas &canvas, const PrintContext &context) {
    {
        PrintParProg section(canvas, context);
        section.FillRows();
        section.MeasureColumns();
        section.PrintHeader();
        section.PrintTitle(PrintText(u8"Программа парентерального питания на 24 часа"));
        section.SkipTitleGap();
        section.PrintRule();
        section.PrintTable();
        section.PrintExtra();
        section.SkipTitleGap();
    }
    // The infusion parameters continue the programme's page, without a header of their own.
    PrintInfData section(canvas, context);
    section.FillRows();
    section.MeasureColumns();
    section.PrintTitle(PrintText(u8"Параметры инфузии"));
    section.SkipTitleGap();
    section.PrintRule();
    section.PrintTable();
    section.PrintRule();
}

// The safety indicators that hold, below what was printed last; nothing when none does.
void PrintWarningLines(Canvas &canvas, const PrintContext &context) {
    PrintWarnings warnings(canvas, context);
    if (!warnings.HasLines())
        return;
    warnings.SkipTitleGap();
    warnings.Print();
}

void PrintEnteralData(Canvas &canvas, const PrintContext &context) {
    PrintEntData section(canvas, context);
    section.FillRows();
    section.MeasureColumns();
    section.PrintHeader();
    section.PrintTitle(PrintText(u8"Энтеральное питание"));
    // The feed lines start with an empty line of their own, in place of the title gap.
    section.PrintExtra();
    section.PrintColumnHeads();
    section.PrintTable();
    section.PrintRule();
}

void PrintBalance(Canvas &canvas, const PrintContext &context) {
    PrintBalanceData section(canvas, context);
    section.FillRows();
    section.MeasureColumns();
    section.PrintHeader();
    section.PrintTitle(PrintText(u8"Общий баланс"));
    section.SkipTitleGap();
    section.PrintColumnHeads();
    section.PrintTable();
    section.PrintRule();
}

} // namespace

void PrintProtocolPages(Canvas &canvas, const PrintContext &context,
                        const PrintSelection &selection) {
    using Group = void (*)(Canvas &, const PrintContext &);
    const struct {
        bool chosen;
        Group print;
    } groups[] = {
        {selection.parData, PrintParenteralData},
        {selection.parProg, PrintProgramme},
        {selection.entData, PrintEnteralData},
        {selection.balance, PrintBalance},
    };
    // The warnings follow the programme. A protocol without the programme still carries them,
    // after its last part: no printed protocol leaves them out.
    constexpr int Programme = 1;
    int warningsAfter = -1;
    for (int i = 0; i < static_cast<int>(std::size(groups)); ++i)
        if (groups[i].chosen && (warningsAfter != Programme))
            warningsAfter = i;
    int printed = 0;
    for (int i = 0; i < static_cast<int>(std::size(groups)); ++i) {
        if (!groups[i].chosen)
            continue;
        if (printed++ > 0)
            canvas.NewPage();
        PageY = PageTopY;
        groups[i].print(canvas, context);
        if (i == warningsAfter)
            PrintWarningLines(canvas, context);
    }
}

std::optional<std::string> RunPrintJob(PrintJob &job, const PrintContext &context,
                                       const PrintSelection &selection) {
    try {
        Canvas &canvas = job.BeginDoc();
        PrintProtocolPages(canvas, context, selection);
        job.EndDoc();
        return std::nullopt;
    } catch (const std::exception &failure) {
        job.Abort();
        std::string message = PrintText(u8"Печать прервана, задание отменено.");
        if (*failure.what() != '\0')
            message += std::string("\n") + failure.what();
        return message;
    }
}

void RunPrintCommand(PrintCommandHost &host, const PrintContext &context) {
    if (!host.ChooseSections())
        return;
    std::unique_ptr<PrintJob> job = host.ChooseDevice();
    if (!job)
        return;
    if (const auto failure = RunPrintJob(*job, context, CurrentPrintSelection()))
        host.ShowError(*failure);
}

} // namespace velmora
