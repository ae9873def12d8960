// The protocol's warnings: the safety indicators that hold, after the programme, and only then.

#include "print/PrintWarnings.h"
#include "RecordingCanvas.h"
#include "print/PrintCommand.h"
#include "support/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace velmora;

namespace {

const std::string Title = T(u8"Предупреждения");
const std::string Osmolarity = T(u8"Осмолярность основного раствора 1 419 мОсм/л (> 900): только "
                                 u8"центральный венозный доступ");
const std::string Glucose =
    T(u8"Концентрация глюкозы 16,74 % (> 12,5 %): только центральный венозный доступ");

std::vector<const RecordingCanvas::Text *> Drawn(const RecordingCanvas &canvas,
                                                 const std::string &text) {
    std::vector<const RecordingCanvas::Text *> found;
    for (const auto &t : canvas.texts)
        if (t.text == text)
            found.push_back(&t);
    return found;
}

// The lowest line drawn on a page before the warnings.
int LowestBefore(const RecordingCanvas &canvas, int page, int y) {
    int lowest = -1;
    for (const auto &t : canvas.texts)
        if (t.page == page && t.y < y)
            lowest = std::max(lowest, t.y);
    return lowest;
}

// The balance example's main solution holds amino acids and glucose in 77.4 ml and no fluid
// volume dilutes it: (45 + 64.8) mOsm ÷ 0.0774 L and 12.96 g ÷ 77.4 ml, both for a central line.
TEST(PrintWarnings, FollowTheProgrammeOnItsPageWhenLinesHold) {
    NutritionModel model;
    EnterBalanceExample(model);
    RecordingJob job;
    ASSERT_EQ(RunPrintJob(job, FixedContext(model), PrintSelection{}), std::nullopt);

    const auto titles = Drawn(job.canvas, Title);
    ASSERT_EQ(titles.size(), 1u);
    const RecordingCanvas::Text &title = *titles[0];
    EXPECT_EQ(title.page, 1) << "the programme's page";
    EXPECT_TRUE(title.bold && title.underline);
    // Below everything of the programme and its infusion parameters.
    const auto lastRate = Drawn(job.canvas, T(u8"Скорость введения раствора"));
    ASSERT_FALSE(lastRate.empty());
    EXPECT_GT(title.y, lastRate.back()->y);

    const auto osmolarity = Drawn(job.canvas, Osmolarity);
    const auto glucose = Drawn(job.canvas, Glucose);
    ASSERT_EQ(osmolarity.size(), 1u);
    ASSERT_EQ(glucose.size(), 1u);
    EXPECT_EQ(osmolarity[0]->page, 1);
    EXPECT_TRUE(osmolarity[0]->bold);
    EXPECT_GT(osmolarity[0]->y, title.y);
    EXPECT_GT(glucose[0]->y, osmolarity[0]->y) << "in the order of the window";
    EXPECT_EQ(osmolarity[0]->x, 300);
}

TEST(PrintWarnings, NothingIsPrintedWhenNoLineHolds) {
    NutritionModel model;
    EnterBalanceExample(model);
    // 225 ml of fluid, all in the bag with the feed gone: 488 mOsm/L, 5.76 % glucose.
    model.Edit("e_TotalWater_kg", "150", ',');
    model.Edit("e_SumVolume_kg", "", ','); // the feed gives way to the fluid's water
    model.Edit("e_ParProtein_kg", "3", ',');
    model.Edit("e_CarbonRate_kg", "6", ',');
    ASSERT_TRUE(model.Indicators().empty());
    RecordingJob job;
    ASSERT_EQ(RunPrintJob(job, FixedContext(model), PrintSelection{}), std::nullopt);
    EXPECT_TRUE(Drawn(job.canvas, Title).empty());
    EXPECT_FALSE(job.canvas.texts.empty());
}

// Without the programme the warnings come after the last part that is printed.
TEST(PrintWarnings, WithoutTheProgrammeTheyFollowTheLastPart) {
    NutritionModel model;
    EnterBalanceExample(model);
    struct Case {
        const char *name;
        PrintSelection selection;
        int page;
    };
    for (const Case &c : {Case{"parenteral data and balance", {true, false, false, true}, 1},
                          Case{"parenteral data alone", {true, false, false, false}, 0},
                          Case{"programme and balance", {false, true, false, true}, 0}}) {
        SCOPED_TRACE(c.name);
        RecordingJob job;
        ASSERT_EQ(RunPrintJob(job, FixedContext(model), c.selection), std::nullopt);
        const auto titles = Drawn(job.canvas, Title);
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0]->page, c.page);
        EXPECT_GT(titles[0]->y, LowestBefore(job.canvas, c.page, titles[0]->y));
        EXPECT_EQ(Drawn(job.canvas, Osmolarity).size(), 1u);
    }
}

// A line wider than the paper goes on below at a blank, indented; nothing of it is lost.
TEST(PrintWarnings, LongLinesWrapWithinThePage) {
    NutritionModel model;
    EnterBalanceExample(model);
    RecordingCanvas page;
    page.pageWidth = 2 * 300 + 40 * RecordingCanvas::BoldWidth; // 40 bold characters
    PrintContext context = FixedContext(model);
    PageY = PageTopY;
    PrintWarnings warnings(page, context);
    warnings.Print();

    std::vector<std::string> drawn;
    for (const auto &t : page.texts)
        if (t.text != Title)
            drawn.push_back(t.text);
    ASSERT_GT(drawn.size(), 2u);
    std::string joined;
    for (const std::string &piece : drawn) {
        EXPECT_LE(static_cast<int>(piece.size()), 40) << piece;
        const bool continued = piece.starts_with("    ");
        joined += continued ? " " + piece.substr(4) : (joined.empty() ? "" : "\n") + piece;
    }
    EXPECT_EQ(joined, Osmolarity + "\n" + Glucose);
}

} // namespace
