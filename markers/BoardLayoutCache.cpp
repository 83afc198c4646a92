/*
 * Caches layoutBoard's output by laying the board out with every anchor at (0, 0) and storing the
 * text and font pointer that produced it; each call compares those before laying out again.
 * Placing adds each text's anchor by its index, then moves the key and value columns left of the
 * right edge, and is redone only when the anchors differ from the last placement. Caption colours
 * are set on every call because opacity takes no part in the comparison.
 */
#include "markers/BoardLayoutCache.h"

#include "canvas/InformatinBoard.h"

#include <algorithm>
#include <cstddef>

namespace {

// layoutBoard's order: three captions over the top anchor, then six texts
// from the lower left, then the rest from the upper right.
const irr::core::position2di& anchorOf(std::size_t index, const drawing::BoardAnchors& anchors)
{
    // These ranges must follow layoutBoard's push order; the title, last of all, also takes the
    // upper right anchor.
    if (index < 3)
        return anchors.top;
    if (index < 9)
        return anchors.lowerLeft;
    return anchors.upperRight;
}

bool sameAnchors(const drawing::BoardAnchors& a, const drawing::BoardAnchors& b)
{
    return a.top == b.top && a.lowerLeft == b.lowerLeft && a.upperRight == b.upperRight && a.right == b.right;
}

} // namespace

const std::vector<drawing::BoardText>& BoardLayoutCache::place(const InformatinBoard& board,
                                                                 const irr::gui::IGUIFont& font,
                                                                 const drawing::BoardAnchors& anchors)
{
    if (!matches(board, font)) {
        const irr::core::position2di origin(0, 0);
        // Every anchor is at (0, 0) and right keeps its default maximum, so layoutBoard itself
        // never shifts the key column; keepListOnScreen does that for each placement.
        atOrigin_ = drawing::layoutBoard(board, font, drawing::BoardAnchors{origin, origin, origin});
        remember(board, font);
        // Forces placement of the new layout even when the anchors are unchanged.
        placedAt_.reset();
        ++layouts_;
    }
    if (!placedAt_ || !sameAnchors(*placedAt_, anchors)) {
        placed_ = atOrigin_;
        for (std::size_t i = 0; i < placed_.size(); ++i)
            placed_[i].rect += anchorOf(i, anchors);
        keepListOnScreen(anchors);
        placedAt_ = anchors;
    }
    for (std::size_t i = 0; i < 3 && i < placed_.size(); ++i)
        placed_[i].colour = drawing::captionColour(board.opacities_[i]);
    return placed_;
}

void BoardLayoutCache::keepListOnScreen(const drawing::BoardAnchors& anchors)
{
    // The key and value columns lie between the nine lower texts and the
    // title; as layoutBoard does, they move left by what passes the right
    // edge, but not past the screen's left edge.
    if (placed_.size() < 10)
        return;
    // end excludes the title, which stays at the upper right anchor.
    const std::size_t first = 9, end = placed_.size() - 1;
    irr::s32 rightmost = anchors.upperRight.X;
    for (std::size_t i = first; i < end; ++i)
        rightmost = std::max(rightmost, placed_[i].rect.LowerRightCorner.X);
    const irr::s32 overflow = rightmost - anchors.right;
    if (overflow <= 0)
        return;
    // The shift is the overflow unless the anchor would pass x = 0: anchor 900 with overflow 50
    // shifts 50; anchor 30 with overflow 50 shifts 30.
    const irr::s32 shift = anchors.upperRight.X - std::max(0, anchors.upperRight.X - overflow);
    for (std::size_t i = first; i < end; ++i)
        placed_[i].rect -= irr::core::position2di(shift, 0);
}

bool BoardLayoutCache::matches(const InformatinBoard& board, const irr::gui::IGUIFont& font) const
{
    // The font is compared by address only.
    if (&font != font_ || board.title_ != title_ || board.list_.size() != list_.size())
        return false;
    for (int i = 0; i < 3; ++i)
        if (board.captions_[i] != captions_[i] || board.lines_[i] != lines_[i])
            return false;
    std::size_t i = 0;
    for (const InformatinBoard::Pair& pair : board.list_) {
        if (pair.label != list_[i].first || pair.value != list_[i].second)
            return false;
        ++i;
    }
    return true;
}

void BoardLayoutCache::remember(const InformatinBoard& board, const irr::gui::IGUIFont& font)
{
    font_ = &font;
    title_ = board.title_;
    for (int i = 0; i < 3; ++i) {
        captions_[i] = board.captions_[i];
        lines_[i] = board.lines_[i];
    }
    list_.clear();
    for (const InformatinBoard::Pair& pair : board.list_)
        list_.emplace_back(pair.label, pair.value);
}
