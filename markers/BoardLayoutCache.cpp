#include "markers/BoardLayoutCache.h"

#include "canvas/InformatinBoard.h"

#include <cstddef>

namespace {

// layoutBoard's order: three captions over the top anchor, then six texts
// from the lower left, then the rest from the upper right.
const irr::core::position2di& anchorOf(std::size_t index, const drawing::BoardAnchors& anchors)
{
    if (index < 3)
        return anchors.top;
    if (index < 9)
        return anchors.lowerLeft;
    return anchors.upperRight;
}

} // namespace

const std::vector<drawing::BoardText>& BoardLayoutCache::place(const InformatinBoard& board,
                                                                 const irr::gui::IGUIFont& font,
                                                                 const drawing::BoardAnchors& anchors)
{
    if (!matches(board, font)) {
        const irr::core::position2di origin(0, 0);
        atOrigin_ = drawing::layoutBoard(board, font, drawing::BoardAnchors{origin, origin, origin});
        remember(board, font);
        ++layouts_;
    }
    placed_ = atOrigin_;
    for (std::size_t i = 0; i < placed_.size(); ++i)
        placed_[i].rect += anchorOf(i, anchors);
    for (std::size_t i = 0; i < 3 && i < placed_.size(); ++i)
        placed_[i].colour = drawing::captionColour(board.opacities_[i]);
    return placed_;
}

bool BoardLayoutCache::matches(const InformatinBoard& board, const irr::gui::IGUIFont& font) const
{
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
