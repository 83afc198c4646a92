/*
 * Checks how canvas nodes place their label GUI elements under the GUI root, and how teardown lets
 * go of them. The fixture helper builds canvases through the manager, with a chosen number of
 * labelled control points and point markers. The first test walks each node's symbol collection
 * and finds the parent element its labels share. It then checks that this element is a direct
 * child of the root, holds exactly those labels, belongs to no other node and never answers a
 * pointer hit test. The second test counts GUI elements and registry entries, creates three
 * canvases, tears them down two ways, and expects both counts back where they started.
 */
#include "canvas/ControlPointNodeImpl.h"
#include "canvas/LocationLabelImpl.h"
#include "markers/PointMarkerNodeImpl.h"
#include "tests/canvas/CanvasTestSupport.h"

#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using irr::core::vector2df;
using irr::gui::IGUIElement;

namespace {

// Read through the App singleton on each call, so it always gives the root of the current GUI
// environment.
IGUIElement* guiRoot() { return App::instance().device()->getGUIEnvironment()->getRootGUIElement(); }

//! Every element under element, itself included.
std::size_t elementsUnder(const IGUIElement* element)
{
    // Starts at 1 to count element itself: a leaf gives 1, and a root with two leaf children gives
    // 3.
    std::size_t count = 1;
    for (const IGUIElement* child : element->getChildren())
        count += elementsUnder(child);
    return count;
}

std::vector<irr::gui::IGUIStaticText*> labelTexts(const SymbolCollection& symbols)
{
    std::vector<irr::gui::IGUIStaticText*> texts;
    // The cast to a reference throws std::bad_cast if an element is not a LocationLabelImpl, so
    // the test fails instead of pushing a null text.
    for (const auto& label : symbols.elements_)
        texts.push_back(dynamic_cast<LocationLabelImpl&>(*label).staticText());
    return texts;
}

class LabelLayerTest : public CanvasTest {
protected:
    //! A canvas of the manager with labelled control points and point markers.
    static CanvasNodeImpl* canvasWithLabels(int points, int markers)
    {
        CanvasNodeImpl* canvas = addCanvas();
        for (int i = 0; i < points; ++i) {
            // Spreads the points evenly along x from -0.4 towards, but never reaching, 0.4, at y
            // 0.1. With 40 points the step is 0.02, so the last point sits at 0.38.
            const vector2df at(-0.4f + 0.8f * static_cast<float>(i) / static_cast<float>(points), 0.1f);
            canvas->getControlPointNode()->addControlPoint(at, at, L"point " + std::to_wstring(i));
        }
        for (int i = 0; i < markers; ++i) {
            // The marker just added has index i, so setSymbol names that marker.
            canvas->getPointMarkerNode()->addMarker(vector2df(0.05f * static_cast<float>(i), -0.1f));
            canvas->getPointMarkerNode()->setSymbol(static_cast<unsigned>(i), L"marker " + std::to_wstring(i));
        }
        return canvas;
    }
};

} // namespace

// A node's labels sit under one element of their own on the GUI root, so a
// canvas going away lets go of them in one pass instead of one search of
// the root's children per label. They stay reachable by the pointer and
// are clipped by the screen alone.
TEST_F(LabelLayerTest, EachNodeKeepsItsLabelsUnderOneElementOfTheRoot)
{
    // Counted before any canvas is created, so the check below measures only what the two new
    // canvases add.
    const std::size_t rootChildren = guiRoot()->getChildren().size();
    CanvasNodeImpl* canvases[] = {canvasWithLabels(40, 5), canvasWithLabels(30, 3)};
    // Two canvases with two labelled nodes each add four children to the root, whether the nodes
    // hold 45 labels or 33.
    EXPECT_EQ(guiRoot()->getChildren().size(), rootChildren + 4) << "one element per node, whatever its labels";

    std::set<IGUIElement*> layers;
    for (CanvasNodeImpl* canvas : canvases) {
        auto* controls = dynamic_cast<ControlPointNodeImpl*>(canvas->getControlPointNode());
        const auto* markers = dynamic_cast<PointMarkerNodeImpl*>(canvas->getPointMarkerNode());
        // Both casts must succeed, because symbols() is read from the concrete node types below.
        ASSERT_TRUE(controls && markers);
        struct Case {
            const char* name;
            const SymbolCollection& symbols;
        };
        // Case holds a reference, which stays valid because controls and markers outlive the loop
        // body.
        for (const Case& c : {Case{"control points", controls->symbols()}, Case{"point markers", markers->symbols()}}) {
            const std::vector<irr::gui::IGUIStaticText*> texts = labelTexts(c.symbols);
            ASSERT_FALSE(texts.empty()) << c.name;
            // The layer is found from the first label; the checks below then require every other
            // label to share it.
            IGUIElement* layer = texts.front()->getParent();
            ASSERT_TRUE(layer) << c.name;
            ASSERT_NE(layer, guiRoot()) << c.name;
            EXPECT_EQ(layer->getParent(), guiRoot()) << c.name;
            EXPECT_EQ(layer->getChildren().size(), texts.size()) << c.name;
            // insert gives false when the set already holds this layer, which means another node,
            // or the other kind of label, uses the same element.
            EXPECT_TRUE(layers.insert(layer).second) << c.name << ": a layer shared with another node";
            for (irr::gui::IGUIStaticText* text : texts)
                EXPECT_EQ(text->getParent(), layer) << c.name;

            // The layer never takes the pointer; the label does, where it is drawn.
            irr::gui::IGUIStaticText* text = texts.back();
            // Made visible because getElementFromPoint skips hidden elements, so a hidden label
            // could never be found by the hit test.
            text->setVisible(true);
            c.symbols.elements_.back()->setScreenPosition(irr::core::position2di(300, 200));
            const irr::core::position2di inside = text->getAbsolutePosition().getCenter();
            // Hit testing from the root at the label's centre must reach the label itself, so the
            // layer does not take the pointer in front of it.
            EXPECT_EQ(guiRoot()->getElementFromPoint(inside), text) << c.name;
            // The clipping rectangle equals the label's own rectangle, so the layer adds no
            // clipping of its own at 300, 200.
            EXPECT_EQ(text->getAbsoluteClippingRect(), text->getAbsolutePosition()) << c.name;
            EXPECT_EQ(text->getAbsolutePosition().UpperLeftCorner, irr::core::position2di(300, 200)) << c.name;
            // Probes near the origin, at the label's corner and at the largest coordinates 1279
            // and 1023; the layer must come back at none of them.
            for (irr::s32 x : {0, 1, 300, 1279})
                for (irr::s32 y : {0, 1, 200, 1023})
                    EXPECT_NE(guiRoot()->getElementFromPoint(irr::core::position2di(x, y)), layer)
                        << c.name << " at " << x << ", " << y;
        }
    }
}

// Closing, a new project and opening another let go of every label's element
// and registry entry.
TEST_F(LabelLayerTest, TeardownLeavesNoLabelBehind)
{
    struct Case {
        const char* name;
        // Each case tears down every canvas in its own way, and the counts are checked after it.
        std::function<void()> tearDown;
    };
    const Case cases[] = {
        {"release all (close, new project)", [] { CanvasManager::instance().releaseAll(); }},
        {"remove each (another project opened)",
         [] {
             // canvasAt(0) gives null once no canvas remains, so this removes the front canvas
             // until the manager is empty.
             while (CanvasNode* canvas = CanvasManager::instance().canvasAt(0))
                 CanvasManager::instance().removeCanvas(canvas);
         }},
    };
    for (const Case& c : cases) {
        // Baselines are taken anew for each case, so a case is measured only by what it creates
        // and tears down itself.
        const std::size_t elements = elementsUnder(guiRoot());
        const std::size_t entries = SymbolRegistry::instance().entryCount();
        for (int i = 0; i < 3; ++i)
            canvasWithLabels(50, 4);
        // Each canvas adds 50 control point labels and 4 marker labels with one entry each, so
        // three canvases add 162 entries.
        EXPECT_EQ(SymbolRegistry::instance().entryCount(), entries + 3 * 54) << c.name;
        // The check is at-least rather than exact, since each node also adds its layer element and
        // a canvas may add elements of its own.
        EXPECT_GE(elementsUnder(guiRoot()), elements + 3 * 54) << c.name;
        c.tearDown();
        EXPECT_EQ(CanvasManager::instance().canvasCount(), 0u) << c.name;
        // Exact equality after teardown shows that the layers went with their labels.
        EXPECT_EQ(elementsUnder(guiRoot()), elements) << c.name;
        EXPECT_EQ(SymbolRegistry::instance().entryCount(), entries) << c.name;
    }
}
