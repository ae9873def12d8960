#include "print/PrintParProg.h"

#include "calc/Electrolytes.h"
#include "calc/NutritionModel.h"
#include "calc/Utf8Cp1251.h"
#include "print/PrintText.h"

namespace velmora {

void PrintParProg::FillRows() {
    const NutritionModel &m = Model();
    const std::string mlPerDay = PrintText(u8"мл/сутки");
    BeginRows(10, 3);
    AddCaption(PrintText(u8"Программа ПП"));
    for (const auto &[caption, volume] :
         {std::pair{u8"Вода для инъекций", &m.DilutionWater},
          std::pair{u8"Аминовен инфант 10%", &m.AminoAcidSolution.volume.perDay},
          std::pair{u8"Жировая эмульсия 20%", &m.FatEmulsion.volume.perDay},
          std::pair{u8"Раствор глюкозы 40%", &m.GlucoseSolution.volume.perDay}})
        AddRow({PrintText(caption), Cell(*volume), mlPerDay});
    // The electrolytes in the programme's own spelling (Latin "Ca", "0,9%" with a comma), each
    // with the strength of the vial its volume is drawn from.
    const Element *doses[] = {&m.KClDose, &m.CaGluconateDose, &m.NaCl10Dose, &m.NaCl09Dose,
                              &m.MgSO4Dose};
    for (const ElectrolyteSolution &solution : ElectrolyteSolutions())
        AddRow({WithStrength(Utf8ToCp1251(solution.name), solution.electrolyte),
                Cell(doses[static_cast<int>(solution.electrolyte)]->perDay), mlPerDay});
    AddSeparator();
    AddBoldLine(TotalLine());
}

PrintProcess::Row PrintParProg::TotalLine() const {
    return {PrintText(u8"ИТОГО:"), Cell(Model().MainSolutionVolume), PrintText(u8"мл/сутки")};
}

void PrintParProg::PrintExtra() {
    // The total of the main solution, in the table's columns, framed by two rules.
    KeepLinesOnPage(3);
    PrintRule();
    curX = leftX;
    canvas->SetStyle(true, false);
    const Row total = TotalLine();
    for (int c = 0; c < colCount && c < static_cast<int>(total.size()); ++c) {
        DrawText(curX, PageY, total[c]);
        curX += colWidths[c];
    }
    canvas->SetStyle(false, false);
    PageY += lineStep;
    PrintRule();
    curX = leftX;
    PageY += lineStep;
}

} // namespace velmora
