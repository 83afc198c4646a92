#pragma once

#include "markers/CanvasAttributeBase.h"
#include "platform/EngineRef.h"

#include <CMeshBuffer.h>
#include <S3DVertex.h>
#include <SMaterial.h>
#include <SMesh.h>
#include <dimension2d.h>
#include <irrArray.h>
#include <rect.h>

namespace irr::scene {
class IMetaTriangleSelector;
class ISceneManager;
class ISceneNode;
class ITriangleSelector;
} // namespace irr::scene

//! A flat, subdivided mesh of a canvas (source, target or morphed image).
//! The plane keeps its own vertex and index lists; the mesh buffer that is
//! drawn and ray-picked is filled from them by rebuildBuffer().
class MorphablePlane : public CanvasAttributeBase {
public:
    enum Flag : irr::u8 {
        Wireframe = 1, //!< draw a wireframe pass
        Textured = 2,  //!< draw the textured pass
    };

    //! Largest vertex count of a plane: indices are 16-bit.
    static constexpr unsigned long MaxVertices = 65536;

    MorphablePlane();
    ~MorphablePlane() override;
    MorphablePlane(const MorphablePlane&) = delete;
    MorphablePlane& operator=(const MorphablePlane&) = delete;

    VELMO_VISITABLE()

    //! Lays a grid of cells.Width x cells.Height cells over area, rows from
    //! the bottom, texture upright, and refills the buffer. Refuses (returns
    //! false, plane unchanged) a zero cell count or more than MaxVertices
    //! vertices.
    bool rebuild(const irr::core::rectf& area, const irr::core::dimension2du& cells);
    //! Refills the mesh buffer from the vertex and index lists, keeping the
    //! opacity last applied.
    void rebuildBuffer();
    //! Sets every buffer vertex colour to the opacity (0-1, clamped) in all
    //! four channels; does nothing when the byte value is unchanged.
    void setOpacity(irr::f32 opacity);
    //! The opacity last applied, 0-255.
    irr::u8 alpha() const { return alpha_; }
    //! Replaces this plane's octree selector inside meta (built for node);
    //! meta must be the selector the previous call was given.
    void rebuildTriangleSelector(irr::scene::ISceneManager* sceneManager,
                                 irr::scene::IMetaTriangleSelector* meta, irr::scene::ISceneNode* node);
    //! Borrowed; null until rebuildTriangleSelector().
    irr::scene::ITriangleSelector* triangleSelector() const { return selector_.get(); }
    //! The drawn buffer (owned by the plane and its mesh).
    irr::scene::CMeshBuffer<irr::video::S3DVertex>* meshBuffer() const { return buffer_.get(); }

    //! Three indices per triangle into vertices_.
    irr::core::array<irr::u16> indices_;
    //! The plane's own vertices; the morph writes positions here.
    irr::core::array<irr::video::S3DVertex> vertices_;
    //! Flag bits.
    irr::u8 flags_ = Textured;
    //! Holds the buffer as its buffer 0; its box is the plane's box.
    irr::scene::SMesh mesh_;
    //! Texture layer 0 holds the image, or nothing.
    irr::video::SMaterial material_;

private:
    irr::u8 alpha_ = 255;
    platform::EngineRef<irr::scene::CMeshBuffer<irr::video::S3DVertex>> buffer_;
    platform::EngineRef<irr::scene::ITriangleSelector> selector_;
};
