/*
 * Checks that Accept on each canvas attribute kind reaches a Loki visitor only when that kind is
 * in the visitor's type list. oneOfEachKind builds one attribute of each of the ten kinds in a
 * fixed order. The recording visitors append the kind's name on every Visit, so each `seen` list
 * follows the construction order, and a kind missing from a visitor's list leaves no entry. A
 * visitor whose list names none of the kinds must get no calls, and it must not stop later
 * visitors from being reached.
 */
#include "canvas/GridFrame.h"
#include "canvas/InformatinBoard.h"
#include "canvas/MorphablePlane.h"
#include "canvas/PictureFrame.h"
#include "markers/ControlPointCollection.h"
#include "markers/GridMarker.h"
#include "markers/Markers.h"
#include "markers/MousePickPoint.h"
#include "markers/PointMarkerCollection.h"
#include "markers/SubGridMarker.h"
#include "markers/SymbolCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Expands to a Visit override that appends the stringised type name, so the recorded strings are
// exactly the class names used in the expected lists.
#define RECORD(Kind) \
    void Visit(Kind&) override { seen.push_back(#Kind); }

// Records the kinds it visits; one per visitor type list.
struct AllKindsVisitor : Loki::BaseVisitor, Loki::Visitor<CanvasAttributeTypes> {
    RECORD(GridFrame)
    RECORD(SubGridMarker)
    RECORD(GridMarker)
    RECORD(PointMarkerCollection)
    RECORD(ControlPointCollection)
    RECORD(MorphablePlane)
    RECORD(MousePickPoint)
    RECORD(PictureFrame)
    RECORD(SymbolCollection)
    RECORD(InformatinBoard)
    std::vector<std::string> seen;
};

// Its RECORD lines are in a different order from the expected list, which runs GridMarker,
// PointMarkerCollection, ControlPointCollection, MorphablePlane. That shows the recorded order
// comes from the order the attributes are visited, not from the order of the overrides.
struct PickableKindsVisitor : Loki::BaseVisitor, Loki::Visitor<PickableAttributeTypes> {
    RECORD(GridMarker)
    RECORD(ControlPointCollection)
    RECORD(MorphablePlane)
    RECORD(PointMarkerCollection)
    std::vector<std::string> seen;
};

// Both expected lists in the first test follow this order of construction, so reordering these
// lines means reordering them too. PictureFrame is the only kind here built with constructor
// arguments.
std::vector<std::unique_ptr<CanvasAttributeBase>> oneOfEachKind()
{
    std::vector<std::unique_ptr<CanvasAttributeBase>> kinds;
    kinds.emplace_back(new GridFrame);
    kinds.emplace_back(new SubGridMarker);
    kinds.emplace_back(new GridMarker);
    kinds.emplace_back(new PointMarkerCollection);
    kinds.emplace_back(new ControlPointCollection);
    kinds.emplace_back(new MorphablePlane);
    kinds.emplace_back(new MousePickPoint);
    kinds.emplace_back(new PictureFrame(irr::core::rectf(0, 0, 1, 1), 0.05f));
    kinds.emplace_back(new SymbolCollection);
    kinds.emplace_back(new InformatinBoard);
    return kinds;
}

} // namespace

TEST(CanvasAttributeBase, VisitorSeesExactlyTheKindsOfItsList)
{
    AllKindsVisitor all;
    PickableKindsVisitor pickable;
    // The temporary vector lives until the loop ends, and each attribute is visited by both
    // visitors before the next one is built.
    for (const auto& attribute : oneOfEachKind()) {
        attribute->Accept(all);
        attribute->Accept(pickable);
    }
    EXPECT_EQ(all.seen, (std::vector<std::string>{"GridFrame", "SubGridMarker", "GridMarker",
                                                   "PointMarkerCollection", "ControlPointCollection",
                                                   "MorphablePlane", "MousePickPoint", "PictureFrame",
                                                   "SymbolCollection", "InformatinBoard"}));
    EXPECT_EQ(pickable.seen, (std::vector<std::string>{"GridMarker", "PointMarkerCollection",
                                                        "ControlPointCollection", "MorphablePlane"}));
}

TEST(CanvasAttributeBase, VisitorOfNoKindIsIgnored)
{
    // A visitor of other types only: no attribute reaches it, and each still
    // reaches a visitor of its own kind afterwards.
    struct Other {};
    struct Stranger : Loki::BaseVisitor, Loki::Visitor<Other> {
        void Visit(Other&) override { ++visits; }
        int visits = 0;
    };
    Stranger stranger;
    AllKindsVisitor all;
    for (const auto& attribute : oneOfEachKind()) {
        attribute->Accept(stranger);
        attribute->Accept(all);
    }
    EXPECT_EQ(stranger.visits, 0);
    // Ten entries, one per kind, show that an earlier Accept into the stranger did not stop any
    // attribute from dispatching.
    EXPECT_EQ(all.seen.size(), 10u);
}
