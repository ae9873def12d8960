#include "print/PrintWarnings.h"

#include "calc/NutritionModel.h"
#include "print/PrintText.h"

namespace velmora {

PrintWarnings::PrintWarnings(Canvas &canvas, const PrintContext &context)
    : PrintProcess(canvas, context) {
    if (context.model == nullptr)
        return;
    for (const IndicatorLine &line : Model().Indicators())
        lines_.push_back(line.Text(context.decimalSeparator));
}

std::vector<std::string> PrintWarnings::Wrapped(const std::string &line) {
    const std::string indent = "    ";
    // The right margin mirrors the left one.
    const int width = canvas->PageWidth() - 2 * leftX;
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t blank = line.find(' ', at + 1);
        if (blank == std::string::npos)
            blank = line.size();
        const std::string word = line.substr(at, blank - at);
        const bool startsPiece = piece.empty() || piece == indent;
        if (!startsPiece && canvas->TextWidth(piece + word) > width) {
            pieces.push_back(piece);
            // The word's own blank is not carried to the start of the next piece.
            piece = indent + (word.front() == ' ' ? word.substr(1) : word);
        } else {
            piece += word;
        }
        at = blank;
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

void PrintWarnings::Print() {
    if (lines_.empty())
        return;
    curX = leftX;
    // The title never stands alone at the foot of a page.
    KeepLinesOnPage(3);
    PrintTitle(PrintText(u8"Предупреждения"));
    SkipTitleGap();
    canvas->SetStyle(true, false);
    for (const std::string &line : lines_) {
        const std::vector<std::string> pieces = Wrapped(line);
        KeepLinesOnPage(static_cast<int>(pieces.size()));
        canvas->SetStyle(true, false);
        for (const std::string &piece : pieces) {
            DrawText(leftX, PageY, piece);
            PageY += lineStep;
        }
    }
    canvas->SetStyle(false, false);
    curX = leftX;
}

} // namespace velmora
