// A pick of a grid or point marker node hands the node to the current tool.

#include "MarkerNodeTestSupport.h"
#include "markers/GridMarkerNodeImpl.h"
#include "markers/PointMarkerNodeImpl.h"
#include "tools/ToolEvents.h"
#include "tools/ToolStates.h"
#include "tools/VelmoStateMachine.h"

#include <gtest/gtest.h>

namespace {

irr::core::vector2df unbent(const irr::core::vector2df& p) { return p; }

template <class Node>
class MarkerPickFocusTest : public MarkerNodeFixture<Node> {
protected:
    MarkerPickFocusTest()
        : MarkerNodeFixture<Node>(-0.2f, &unbent)
    {
    }
    static const wchar_t* editType();
};
template <>
const wchar_t* MarkerPickFocusTest<GridMarkerNodeImpl>::editType() { return L"gmarker"; }
template <>
const wchar_t* MarkerPickFocusTest<PointMarkerNodeImpl>::editType() { return L"pmarker"; }

using MarkerNodes = ::testing::Types<GridMarkerNodeImpl, PointMarkerNodeImpl>;
TYPED_TEST_SUITE(MarkerPickFocusTest, MarkerNodes);

TYPED_TEST(MarkerPickFocusTest, EveryPickFocusesTheNodeEvenAwayFromItsMarks)
{
    auto* machine = static_cast<VelmoStateMachine*>(VelmoStateMachine::instance());
    machine->initiate();
    machine->processEvent(tev::EvGoMoveTool());
    machine->processEvent(tev::EvSelectTargetType(this->editType()));
    ASSERT_TRUE(machine->template state_cast<const MoveToolFocusLostSt*>());

    this->pickAt({0.9f, -0.9f}); // no line or marker near
    EXPECT_TRUE(machine->template state_cast<const MoveToolFocusedSt*>());
    const MoveToolSt* tool = machine->template state_cast<const MoveToolSt*>();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->isFocused(this->node_->namedAccessHook()));
    machine->terminate();
}

} // namespace
