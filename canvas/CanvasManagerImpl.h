#pragma once

#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"

#include <boost/intrusive/list.hpp>

#include <map>
#include <string>

class CanvasManagerImpl : public CanvasManager {
public:
    //! Canvases in display order (auto-unlink: a dying canvas leaves by itself).
    using CanvasList = boost::intrusive::list<CanvasNode, boost::intrusive::constant_time_size<false>>;

    CanvasManagerImpl();

    LayoutSignal& layoutSignal() override { return layoutChanged_; }
    const irr::core::aabbox3d<irr::f32>& getBounds() const override { return bounds_; }
    std::size_t canvasCount() const override { return canvases_.size(); }
    CanvasNode* canvasAt(irr::s32 index) override;
    void releaseAll() override;
    void relayout(irr::scene::ISceneNode* focus) override;
    void setEditType(const std::wstring& name) override;
    const std::wstring& editTypeName() const override { return editTypeName_; }
    void deselectAll() override;
    std::shared_ptr<CanvasNode> createCanvas() override;
    std::shared_ptr<CanvasNode> removeCanvas(CanvasNode* canvas) override;

    CanvasList& canvasList() { return canvases_; }

    LayoutSignal layoutChanged_;

private:
    irr::core::aabbox3d<irr::f32> bounds_{-1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
    CanvasList canvases_;
    std::map<CanvasNode*, std::shared_ptr<CanvasNode>> owned_;
    std::wstring editTypeName_ = L"default";
};
