#pragma once

#include "markers/BoardLayoutCache.h"
#include "markers/CanvasAttributeBase.h"

#include <aabbox3d.h>
#include <irrString.h>

#include <list>

//! The text around a canvas: size title, image captions and paths, and the
//! point list. The canvas writes the fields; the renderer draws them.
class InformatinBoard : public CanvasAttributeBase {
public:
    //! One (label, value) row of the point list.
    struct Pair {
        //! Either text may be null, which gives an empty string.
        explicit Pair(const wchar_t* label = nullptr, const wchar_t* value = nullptr);

        irr::core::stringw label;
        irr::core::stringw value;
    };

    InformatinBoard() = default;

    VELMO_VISITABLE()

    //! Where the text is anchored: the canvas's tight box.
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    //! Opacity of the source, target and morphed captions.
    irr::f32 opacities_[3] = {1, 1, 1};
    //! The "B:", "T:" and "M:" lines.
    irr::core::stringw captions_[3];
    //! The image paths beside the captions.
    irr::core::stringw lines_[3];
    std::list<Pair> list_;
    //! The "Size:" line.
    irr::core::stringw title_;
    //! The renderer's layout of the fields above, kept between frames.
    BoardLayoutCache layout_;
};
