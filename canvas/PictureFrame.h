#pragma once

#include "markers/CanvasAttributeBase.h"
#include "platform/EngineRef.h"

#include <CMeshBuffer.h>
#include <S3DVertex.h>
#include <SMaterial.h>
#include <SMesh.h>
#include <irrArray.h>
#include <rect.h>

//! The translucent card with rounded corners behind a canvas, and the light
//! band drawn around it while the canvas is selected.
class PictureFrame : public CanvasAttributeBase {
public:
    enum Buffer {
        Body = 0,      //!< the card without its corner squares (three quads)
        Corners = 1,   //!< four quarter discs, one triangle fan each
        Highlight = 2, //!< the closed band around the card
        BufferCount = 3,
    };

    PictureFrame(const irr::core::rectf& rectangle, irr::f32 thickness);
    ~PictureFrame() override;
    PictureFrame(const PictureFrame&) = delete;
    PictureFrame& operator=(const PictureFrame&) = delete;

    VELMO_VISITABLE()

    //! Rebuilds the three buffers for a rectangle; thickness is the corner
    //! radius and the band's width.
    void rebuild(const irr::core::rectf& rectangle, irr::f32 thickness);

    //! Owned by the mesh.
    irr::scene::CMeshBuffer<irr::video::S3DVertex>* buffer(Buffer which) const { return buffers_[which].get(); }

    irr::video::SMaterial material_;
    //! Holds the three buffers, in Buffer order.
    irr::scene::SMesh mesh_;
    //! Draw the highlight band; set by the canvas before every draw.
    bool highlight_ = false;
    irr::core::array<irr::video::S3DVertex> vertices_[BufferCount];
    irr::core::array<irr::u16> indices_[BufferCount];

private:
    platform::EngineRef<irr::scene::CMeshBuffer<irr::video::S3DVertex>> buffers_[BufferCount];
};
