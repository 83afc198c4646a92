#pragma once

#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"

#include <boost/intrusive/list.hpp>

#include <map>

//! Edit types by name: "default" 0, "canvas" 1, "origin" 2, "dest" 3,
//! "edge" 4, "pmarker" 5, "gmarker" 7; any other name counts as 0.
irr::s32 editTypeNumber(const std::wstring& name);
//! The pick registry's tool mask for an edit-type number: canvases (4) plus
//! the nodes that type edits (8, 16, 32), with bit 0 always set.
irr::s32 editTypePickMask(irr::s32 number);

class CanvasManagerImpl : public CanvasManager {
public:
    //! Canvases in display order (auto-unlink: a dying canvas leaves by itself).
    using CanvasList = boost::intrusive::list<CanvasNode, boost::intrusive::constant_time_size<false>>;
    //! Makes a canvas for createCanvas; the returned pointer owns it.
    using CanvasFactory = std::function<std::shared_ptr<CanvasNode>()>;

    //! Edit type "default" (tool mask 1), no canvases, bounds (-1, -1, -1)-(1, 1, 1).
    CanvasManagerImpl();
    //! Releases every canvas it owns; canvases held elsewhere only leave the list.
    ~CanvasManagerImpl() override;
    CanvasManagerImpl(const CanvasManagerImpl&) = delete;
    CanvasManagerImpl& operator=(const CanvasManagerImpl&) = delete;

    LayoutSignal& layoutSignal() override { return layoutChanged_; }
    const irr::core::aabbox3d<irr::f32>& getBounds() const override { return bounds_; }
    void setEditType(const std::wstring& name) override;
    const std::wstring& editTypeName() const override { return editTypeName_; }
    void forEachCanvas(const CanvasVisitor& visit) override;
    std::size_t canvasCount() const override { return canvases_.size(); }
    void deselectAll() override;
    void rotateOrder(bool forward) override;
    void relayout(irr::scene::ISceneNode* focus) override;
    CanvasNode* canvasAt(irr::s32 index) override;
    void releaseAll() override;
    std::shared_ptr<CanvasNode> removeCanvas(CanvasNode* canvas) override;
    std::shared_ptr<CanvasNode> createCanvas() override;

    //! CanvasNode::setDisplayMode(mode) on every canvas in display order.
    void setDisplayModeAll(irr::s32 mode);
    CanvasList& canvasList() { return canvases_; }

    //! Replaces createCanvasNode as the maker of new canvases (tests).
    void setCanvasFactory(CanvasFactory factory) { factory_ = std::move(factory); }

    LayoutSignal layoutChanged_;

private:
    irr::core::aabbox3d<irr::f32> bounds_{-1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
    CanvasList canvases_;
    //! The owning pointers; declared after the list, so they go first.
    std::map<CanvasNode*, std::shared_ptr<CanvasNode>> owned_;
    std::wstring editTypeName_;
    CanvasFactory factory_;
};
