#pragma once

#include "app/ListAccessor.h"
#include "app/NamedAccess.h"
#include "app/NamedAccessorAccessor.h"
#include "app/NodeHook.h"
#include "app/Signals.h"
#include "app/ValueAccessor.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasNode.h"
#include "markers/Collidable.h"
#include "markers/PaddedBoundingBox.h"
#include "platform/EngineRef.h"
#include "tools/SelectToolAccessor.h"
#include "tools/SpawnToolAccessor.h"

#include <line3d.h>
#include <position2d.h>

#include <functional>
#include <memory>
#include <string>

namespace irr::scene { class IMetaTriangleSelector; }

class GridFrame;
class InformatinBoard;
class MorphablePlane;
class PictureFrame;
struct TextureProxy;

//! The fade of one plane between shown (t 0) and hidden (t 1).
struct PlaneFade {
    enum State : irr::s32 {
        Showing = 0,
        Hiding = 1,
        Shown = 2,
        Hidden = 3,
    };

    //! Moves t by delta towards the state's end and settles there; returns t.
    irr::f32 step(irr::f32 delta);

    irr::f32 t = 0;
    irr::s32 state = Shown;
};

//! The canvas node: three planes, their decorations and three children, with
//! the twelve hooks through which everything else reads and changes it.
//! Owned through createCanvasNode's pointer; its children belong to its
//! engine child list. Pickable by its planes and its box (pick id 4).
class CanvasNodeImpl : public CanvasNode, public Collidable, public NamedAccess {
public:
    using VisibilityAccessor = ValueAccessor<VisibilityMask>;

    //! Fades by display mode.
    enum Plane {
        SourcePlane = 0,
        TargetPlane = 1,
        MorphedPlane = 2,
    };
    //! Bits of the decoration flags.
    enum Decoration : irr::u32 {
        DrawGridFrame = 2,
    };
    //! Per-frame fade step: a switch takes 20 frames.
    static constexpr irr::f32 FadeStep = 0.05f;

    CanvasNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);
    ~CanvasNodeImpl() override;

    // Engine scene node.
    void OnRegisterSceneNode() override;
    void OnAnimate(irr::u32 timeMs) override;
    void render() override;
    //! The padded box of the bounding volume.
    const irr::core::aabbox3df& getBoundingBox() const override;

    // CanvasNode.
    void setDisplayMode(const irr::s32& mode) override;
    void setEditMode(irr::s32 editType) override;
    void clearEditMode() override;
    void setPixelOrigin(irr::s32 mode) override;
    PointMarkerNode* getPointMarkerNode() override { return pointMarkerNode_; }
    GridMarkerNode* getGridMarkerNode() override { return gridMarkerNode_; }
    ControlPointNode* getControlPointNode() override { return controlPointNode_; }
    NamedAccess& getNamedAccess() override { return *this; }
    void refresh() override;
    void loadImage(ImageRequest request) override;
    void setGeometry(const irr::core::rectf& rectangle, const irr::core::dimension2di& resolution) override;
    void setPixelSize(const irr::core::dimension2di& pixels) override;
    void copyFrom(const CanvasNode* other) override;

    // Collidable.
    //! The pick registry's ray hit this canvas: posts cev::EvFocused with the
    //! named-access hook to the tool state machine (arguments unused).
    void onPick(const irr::core::line3df& ray, const irr::core::vector3df& hit,
                const irr::core::position2di& screen) override;

    //! image may be empty: the plane then shows no texture.
    void setSourceTexture(const std::shared_ptr<TextureProxy>& image);
    void setTargetTexture(const std::shared_ptr<TextureProxy>& image);
    //! Rewrites the information board: size, image captions and point list.
    void pushAllInfo();
    //! Shows and hides the children's parts by the edit mask.
    void applyEditMode();
    //! The source-plane point that the morph carries onto morphed; false (out
    //! untouched) when morphed lies on no sound triangle of the morphed plane.
    bool unmorphPoint(const irr::core::vector2df& morphed, irr::core::vector2df& out) const;

    // Conversions between image pixels and world units of this canvas.
    irr::core::vector2df pixelToWorld(const irr::core::vector2df& pixel) const;
    irr::core::vector2df worldToPixel(const irr::core::vector2df& world) const;
    irr::core::vector2df snapToPixelStep(const irr::core::vector2df& world, irr::f64 step) const;

    //! The "canvas_size" setter: new pixel size, children scaled and snapped.
    //! A side that is not positive is refused.
    void resizeCanvas(const irr::core::dimension2di& pixels);
    //! Deselects every canvas, then selects this one.
    void select();
    //! A copy of this canvas at the end of the display order.
    void duplicate();
    //! Removes this canvas from the manager; it may be destroyed on return.
    void removeSelf();

    // Readers.
    const PlaneFade& fade(Plane plane) const { return fades_[plane]; }
    bool isSelected() const { return selected_; }
    bool isCanvasToolActive() const { return canvasToolActive_; }
    irr::u32 editMask() const { return editMask_; }
    irr::u32 decorationFlags() const { return decorationFlags_; }
    const VisibilityMask& componentVisibility() const { return componentVisibility_; }
    const irr::core::dimension2di& resolution() const { return resolution_; }
    const irr::core::rectf& canvasRect() const { return canvasRect_; }
    const irr::core::dimension2di& pixelSize() const { return pixelSize_; }
    irr::s32 pixelOrigin() const { return pixelOrigin_; }
    const std::shared_ptr<TextureProxy>& sourceImage() const { return sourceImage_; }
    const std::shared_ptr<TextureProxy>& targetImage() const { return targetImage_; }
    const PaddedBoundingBox& boundingVolume() const { return boundingVolume_; }
    //! Shared with nobody else; valid while the canvas lives.
    MorphablePlane& plane(Plane plane) const;
    InformatinBoard& informationBoard() const { return *informationBoard_; }
    GridFrame& gridFrame() const { return *gridFrame_; }
    //! Null until the first geometry.
    PictureFrame* pictureFrame() const { return pictureFrame_.get(); }

    // The hooks (keys in the table: see initialize()).
    struct SourceImageHook : NodeHook<SourceImageHook, ValueAccessor<std::wstring>, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct SourceImageCandidatesHook
        : NodeHook<SourceImageCandidatesHook, ListAccessor<std::wstring>, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct SourceImagePathHook : NodeHook<SourceImagePathHook, ValueAccessor<std::wstring>, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct TargetImageHook : NodeHook<TargetImageHook, ValueAccessor<std::wstring>, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct TargetImagePathHook : NodeHook<TargetImagePathHook, ValueAccessor<std::wstring>, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct CanvasSizeHook
        : NodeHook<CanvasSizeHook, ValueAccessor<irr::core::dimension2d<int>>, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct CanvasRectHook : NodeHook<CanvasRectHook, ValueAccessor<irr::core::rect<float>>, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct CanvasResolutionHook
        : NodeHook<CanvasResolutionHook, ValueAccessor<irr::core::dimension2d<int>>, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct VisibilityHook : NodeHook<VisibilityHook, VisibilityAccessor, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct CanvasSpawnerHook : NodeHook<CanvasSpawnerHook, SpawnToolAccessor, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct CanvasSelectorHook : NodeHook<CanvasSelectorHook, SelectToolAccessor, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };
    struct NamedAccessHook : NodeHook<NamedAccessHook, NamedAccessorAccessor, CanvasNodeImpl> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor);
    };

    //! The hook that cev::EvFocused carries (no key in the table).
    NamedAccessHook& namedAccessHook() { return namedAccessHook_; }

private:
    void initialize();
    void createChildren();
    void fillTable();
    //! False (nothing changed) for a rectangle or resolution the planes cannot take.
    bool rebuildGeometry(const irr::core::rectf& rectangle, const irr::core::dimension2di& resolution);
    void updateBoundingBox();
    void rebuildDecorations();
    void rebuildTriangleSelectors();
    void stepPlaneFades();
    void updateGridLevel();
    //! Draws the picture frame, the information board, the planes (slid and
    //! faded by their fades) and, when switched on, the grid frame through a
    //! CanvasAttributeRenderer (the children draw themselves).
    void renderAttributes();
    void pushSizeInfo();
    void pushImageInfo();
    //! Point list from the symbol hook and, when given, a pixel-list hook.
    void pushPointList(const wchar_t* symbolKey, const wchar_t* pixelKey);
    void scaleChildPoints(const irr::core::vector2df& scale);
    void snapChildPoints();
    void transformChildPoints(const std::function<irr::core::vector2df(const irr::core::vector2df&)>& f);
    CanvasPixelMapping pixelMapping() const;

    void remorph();
    void onControlPointsChanged();
    void onMarkersChanged();
    void onMarkersChangedRelayout();
    void onMeshVisibilityChanged();
    void onGridVisibilityChanged();
    void onImageSourcesChanged();

    platform::EngineRef<irr::scene::IMetaTriangleSelector> triangleSelector_;
    PlaneFade fades_[3];
    PaddedBoundingBox boundingVolume_;
    bool selected_ = false;
    bool canvasToolActive_ = false;
    irr::u32 decorationFlags_ = 0;
    VisibilityMask componentVisibility_;
    irr::u32 editMask_ = 0;
    std::shared_ptr<const std::wstring> meshKey_;
    std::shared_ptr<const std::wstring> gridKey_;
    irr::core::dimension2di resolution_{1, 1};
    irr::core::rectf canvasRect_{0, 0, 0, 0};
    irr::core::dimension2di pixelSize_{0, 0};
    irr::s32 pixelOrigin_ = PixelOriginLowerLeft;
    std::shared_ptr<TextureProxy> sourceImage_;
    std::shared_ptr<TextureProxy> targetImage_;
    std::shared_ptr<GridFrame> gridFrame_;
    std::shared_ptr<PictureFrame> pictureFrame_;
    std::shared_ptr<MorphablePlane> sourcePlane_;
    std::shared_ptr<MorphablePlane> targetPlane_;
    std::shared_ptr<MorphablePlane> morphedPlane_;
    std::shared_ptr<InformatinBoard> informationBoard_;
    // Borrowed: engine children of this node.
    GridMarkerNode* gridMarkerNode_ = nullptr;
    PointMarkerNode* pointMarkerNode_ = nullptr;
    ControlPointNode* controlPointNode_ = nullptr;
    //! Every connection made to the canvas's own functions (children,
    //! settings, image sources); cleared first when the canvas dies.
    ConnectionHolder connections_;

    SourceImageHook sourceImageHook_{this};
    SourceImageCandidatesHook sourceImageCandidatesHook_{this};
    SourceImagePathHook sourceImagePathHook_{this};
    TargetImageHook targetImageHook_{this};
    TargetImagePathHook targetImagePathHook_{this};
    CanvasSizeHook canvasSizeHook_{this};
    CanvasRectHook canvasRectHook_{this};
    CanvasResolutionHook canvasResolutionHook_{this};
    VisibilityHook visibilityHook_{this};
    CanvasSpawnerHook canvasSpawnerHook_{this};
    CanvasSelectorHook canvasSelectorHook_{this};
    NamedAccessHook namedAccessHook_{this};
};
