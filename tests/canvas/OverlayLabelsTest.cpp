#include "canvas/ControlPointNodeImpl.h"
#include "canvas/LocationLabelImpl.h"
#include "markers/PointMarkerNodeImpl.h"
#include "tests/markers/MarkerNodeTestSupport.h"

#include <IGUIStaticText.h>
#include <ISceneManager.h>

#include <gtest/gtest.h>

#include <functional>

using irr::core::vector2df;
using irr::core::vector3df;

namespace {

using OverlayLabelsTest = MarkerNodeTest;

irr::core::position2di labelCorner(const SymbolCollection& symbols)
{
    auto* label = dynamic_cast<LocationLabelImpl*>(symbols.elements_.at(0).get());
    return label && label->staticText() ? label->staticText()->getAbsolutePosition().UpperLeftCorner
                                        : irr::core::position2di(-1, -1);
}

} // namespace

// Labels are GUI elements, drawn whether or not their node is: when the view no
// longer shows a canvas (the engine culls its nodes), their labels must still
// follow it, not stay where the canvas once was on screen.
TEST_F(OverlayLabelsTest, LabelsFollowANodeTheViewCullsOffScreen)
{
    struct Case {
        const char* name;
        std::function<const SymbolCollection&()> nodeWithOneLabel;
    };
    const Case cases[] = {
        {"control point",
         [this]() -> const SymbolCollection& {
             auto* node = static_cast<ControlPointNodeImpl*>(createControlPointNode(canvas_, scene_));
             node->drop();
             node->addControlPoint(vector2df(0.5f, 0.5f), vector2df(0.5f, 0.5f), L"Mill");
             node->rebuild();
             node->setComponentVisible(0, true);
             return node->symbols();
         }},
        {"point marker",
         [this]() -> const SymbolCollection& {
             PointMarkerNodeImpl* node = PointMarkerNodeImpl::create(canvas_, scene_);
             node->drop();
             node->addMarker(vector2df(0.5f, 0.5f));
             node->setActive(true);
             node->setLabelsVisible(true);
             return node->symbols();
         }},
    };
    for (const Case& c : cases) {
        canvas_->setPosition(vector3df(0, 0, 0));
        const SymbolCollection& symbols = c.nodeWithOneLabel();
        settle();
        settle();
        const irr::core::position2di shown = labelCorner(symbols);
        EXPECT_NEAR(shown.X, pixelOf(vector2df(0.5f, 0.5f)).X, 20) << c.name;

        canvas_->setPosition(vector3df(100, 0, 0)); // far right of the 12.8-wide view
        settle();
        settle();
        EXPECT_GT(labelCorner(symbols).X, 1280) << c.name << ": the label stayed at " << shown.X;
        canvas_->removeAll();
    }
}
