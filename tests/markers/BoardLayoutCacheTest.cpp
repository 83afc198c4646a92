/*
 * Checks that the board's layout_ cache returns exactly what a fresh layoutBoard call would, frame
 * after frame, while measuring text only when the board's text changed. A board with 100 list
 * entries goes through a sequence of frames. Each frame applies a change, resets the font's
 * measured counter and places the board through the cache, then compares the result with an
 * uncached layout made with a new font.
 */
#include "FixedWidthFont.h"
#include "canvas/InformatinBoard.h"
#include "markers/AttributeDrawing.h"
#include "markers/BoardLayoutCache.h"

#include <IGUIFont.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>

namespace {

// Compares two layouts field by field; the size is asserted first, so the loop never reads past
// the shorter vector.
void expectSameTexts(const std::vector<drawing::BoardText>& got, const std::vector<drawing::BoardText>& wanted,
                     const char* name)
{
    ASSERT_EQ(got.size(), wanted.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, wanted[i].text) << name << ", text " << i;
        EXPECT_EQ(got[i].rect, wanted[i].rect) << name << ", text " << i;
        EXPECT_EQ(got[i].colour, wanted[i].colour) << name << ", text " << i;
    }
}

} // namespace

// Each frame places the board as a fresh layout would, but the text is
// measured again only after it changed.
TEST(BoardLayoutCache, MeasuresOncePerChangeAndPlacesLikeAFreshLayout)
{
    InformatinBoard board;
    board.captions_[0] = L"B:x";
    board.captions_[1] = L"T:";
    board.captions_[2] = L"M:";
    board.lines_[0] = L"./scan.png";
    board.title_ = L"Size:40,30";
    for (int i = 0; i < 100; ++i)
        board.list_.emplace_back((std::to_wstring(i) + L". p").c_str(), (std::to_wstring(i * 3) + L", 7").c_str());

    FixedWidthFont font;
    struct Frame {
        const char* name;
        std::function<void(InformatinBoard&)> change;
        drawing::BoardAnchors anchors;
        bool measures;
    };
    // Frames run in order and their changes accumulate. Moving anchors, changing an opacity or
    // changing anchors.right must not remeasure, since those alter only positions or colours.
    // Changing a list value, removing an entry, or changing a line or the title must remeasure.
    const Frame frames[] = {
        {"first frame", [](InformatinBoard&) {}, {{400, 100}, {300, 500}, {500, 100}}, true},
        {"camera moved", [](InformatinBoard&) {}, {{410, 90}, {310, 490}, {520, 80}}, false},
        {"caption fading", [](InformatinBoard& b) { b.opacities_[1] = 0.25f; }, {{410, 90}, {310, 490}, {520, 80}},
         false},
        {"a point moved", [](InformatinBoard& b) { b.list_.back().value = L"301, 7"; }, {{0, 0}, {5, 5}, {9, 9}},
         true},
        {"a point removed", [](InformatinBoard& b) { b.list_.pop_back(); }, {{0, 0}, {5, 5}, {9, 9}}, true},
        {"image path changed", [](InformatinBoard& b) { b.lines_[1] = L"./map.png"; }, {{0, 0}, {5, 5}, {9, 9}},
         true},
        {"size changed", [](InformatinBoard& b) { b.title_ = L"Size:80,30"; }, {{1, 2}, {3, 4}, {5, 6}}, true},
        {"nothing changed", [](InformatinBoard&) {}, {{1, 2}, {3, 4}, {5, 6}}, false},
        {"list past the right edge", [](InformatinBoard&) {}, {{400, 100}, {300, 500}, {500, 100}, 520}, false},
        {"list past both edges", [](InformatinBoard&) {}, {{40, 100}, {30, 500}, {50, 100}, 60}, false},
    };
    for (const Frame& frame : frames) {
        frame.change(board);
        // The counter is reset per frame, so the measures check sees only this frame's place call;
        // the fresh font used for comparison keeps its own count.
        font.measured = 0;
        const std::vector<drawing::BoardText> placed = board.layout_.place(board, font, frame.anchors);
        EXPECT_EQ(font.measured > 0, frame.measures) << frame.name << ": " << font.measured << " measured";
        FixedWidthFont fresh;
        expectSameTexts(placed, drawing::layoutBoard(board, fresh, frame.anchors), frame.name);
    }
}
