#pragma once

#include "markers/AttributeDrawing.h"

#include <irrString.h>

#include <optional>
#include <utility>
#include <vector>

class InformatinBoard;

//! An information board's texts laid out once per change of its text (or of
//! the font) and moved again only when the anchors move: measuring and
//! copying a long point list every frame is what costs. Owned by the board
//! it serves.
class BoardLayoutCache {
public:
    //! layoutBoard(board, font, anchors), laid out again only when the
    //! board's text or the font differs from the last call. The caption
    //! colours follow the board's opacities on every call. Valid until the
    //! next call.
    const std::vector<drawing::BoardText>& place(const InformatinBoard& board, const irr::gui::IGUIFont& font,
                                                 const drawing::BoardAnchors& anchors);
    //! How often place() laid the board out; for tests.
    unsigned layouts() const { return layouts_; }

private:
    bool matches(const InformatinBoard& board, const irr::gui::IGUIFont& font) const;
    void remember(const InformatinBoard& board, const irr::gui::IGUIFont& font);
    void keepListOnScreen(const drawing::BoardAnchors& anchors);

    // The text last laid out, and the font it was measured with (borrowed,
    // compared only).
    const irr::gui::IGUIFont* font_ = nullptr;
    irr::core::stringw captions_[3];
    irr::core::stringw lines_[3];
    irr::core::stringw title_;
    std::vector<std::pair<irr::core::stringw, irr::core::stringw>> list_;

    std::vector<drawing::BoardText> atOrigin_; //!< laid out with every anchor at (0, 0)
    std::vector<drawing::BoardText> placed_;
    std::optional<drawing::BoardAnchors> placedAt_; //!< what placed_ was placed at; none after a layout
    unsigned layouts_ = 0;
};
