#pragma once

// Stand-in: the least of the control-point node that lets a canvas run
// (points, labels, morph, bounds and the list hooks the canvas reads). The
// control-point node proper replaces this file and its source.

#include "app/ListAccessor.h"
#include "app/NamedAccess.h"
#include "app/NodeHook.h"
#include "canvas/ControlPointNode.h"
#include "canvas/ThinPlateSplineMorpher.h"
#include "markers/ControlPointCollection.h"
#include "markers/PaddedBoundingBox.h"
#include "markers/SymbolCollection.h"

#include <string>

class ControlPointNodeImpl : public ControlPointNode, public NamedAccess {
public:
    ControlPointNodeImpl(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager);

    void render() override {}
    //! The parent's box (the canvas's), or an empty one without a parent.
    const irr::core::aabbox3df& getBoundingBox() const override;

    void setComponentVisible(int which, bool on) override;
    const PaddedBoundingBox& getPointBounds() const override { return pointBounds_; }
    void transformPoints(PointTransform f) override;
    irr::core::vector2df morphPoint(const irr::core::vector2df& point) const override;
    void morphMesh(const MorphablePlane& source, MorphablePlane& destination) const override;
    NamedAccess& getNamedAccess() override { return *this; }
    void addControlPoint(const irr::core::vector2df& origin, const irr::core::vector2df& dest,
                         const std::wstring& symbol) override;
    void rebuild() override;
    void copyFrom(const ControlPointNode* other) override;

    const ControlPointCollection& controls() const { return controls_; }

    //! Read-only list hooks: get_ and size_ only.
    template <class Hook, class T>
    struct ReadListHook : NodeHook<Hook, ListAccessor<T>, ControlPointNodeImpl> {
        using NodeHook<Hook, ListAccessor<T>, ControlPointNodeImpl>::NodeHook;
        void attach(ListAccessor<T>& accessor)
        {
            this->connect(accessor.get_, [this](unsigned long i) { return static_cast<Hook*>(this)->get(i); });
            this->connect(accessor.size_, [this] { return this->owner()->size(); });
        }
    };
    struct ControlOriginHook : ReadListHook<ControlOriginHook, irr::core::vector2df> {
        using ReadListHook::ReadListHook;
        irr::core::vector2df get(unsigned long i) const;
    };
    struct ControlDestHook : ReadListHook<ControlDestHook, irr::core::vector2df> {
        using ReadListHook::ReadListHook;
        irr::core::vector2df get(unsigned long i) const;
    };
    struct ControlOriginInPixelHook : ReadListHook<ControlOriginInPixelHook, irr::core::vector2df> {
        using ReadListHook::ReadListHook;
        irr::core::vector2df get(unsigned long i) const;
    };
    struct ControlDestInPixelHook : ReadListHook<ControlDestInPixelHook, irr::core::vector2df> {
        using ReadListHook::ReadListHook;
        irr::core::vector2df get(unsigned long i) const;
    };
    struct ControlSymbolHook : ReadListHook<ControlSymbolHook, std::wstring> {
        using ReadListHook::ReadListHook;
        std::wstring get(unsigned long i) const;
    };

private:
    unsigned long size() const { return static_cast<unsigned long>(controls_.elements_.size()); }
    const ControlPointAttribute* at(unsigned long i) const;
    void updateBounds();

    ThinPlateSplineMorpher morpher_;
    SymbolCollection symbols_;
    ControlPointCollection controls_;
    PaddedBoundingBox pointBounds_;
    ControlOriginHook originHook_{this};
    ControlDestHook destHook_{this};
    ControlOriginInPixelHook originPixelHook_{this};
    ControlDestInPixelHook destPixelHook_{this};
    ControlSymbolHook symbolHook_{this};
};
