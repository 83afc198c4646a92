// A pick of a grid or point marker node hands the node to the current tool.

#include "MarkerNodeTestSupport.h"
#include "canvas/CanvasManager.h"
#include "markers/CollidableRegistry.h"
#include "markers/GridMarkerNodeImpl.h"
#include "markers/PointMarkerNodeImpl.h"
#include "tools/ToolEvents.h"
#include "tools/ToolStates.h"
#include "tools/VelmoStateMachine.h"

#include <gtest/gtest.h>

#include <utility>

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
    //! Gives the node one mark, index 0, through the point at.
    void placeMarkAt(const irr::core::vector2df& at);
    void clearSelection();
};
template <>
const wchar_t* MarkerPickFocusTest<GridMarkerNodeImpl>::editType() { return L"gmarker"; }
template <>
const wchar_t* MarkerPickFocusTest<PointMarkerNodeImpl>::editType() { return L"pmarker"; }
template <>
void MarkerPickFocusTest<GridMarkerNodeImpl>::placeMarkAt(const irr::core::vector2df& at)
{
    // A frame: the lines are stretched to the box they span.
    node_->setLines({{at.X, -1, at.X, 1}, {at.X + 1, -1, at.X + 1, 1}, {-1, -0.9f, 1, -0.9f}, {-1, 0.9f, 1, 0.9f}});
}
template <>
void MarkerPickFocusTest<PointMarkerNodeImpl>::placeMarkAt(const irr::core::vector2df& at)
{
    node_->addMarker(at);
}
template <>
void MarkerPickFocusTest<GridMarkerNodeImpl>::clearSelection()
{
    node_->grid().clearAllSelected();
}
template <>
void MarkerPickFocusTest<PointMarkerNodeImpl>::clearSelection()
{
    node_->clearSelection();
}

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

TYPED_TEST(MarkerPickFocusTest, APressThatComesWithItsPickActsOnTheMarkUnderIt)
{
    // The press's own pick posts the focus event that binds the tool, as when
    // the move onto the mark and the press reach Velmo in one batch.
    const irr::core::vector2df at(-0.5f, 0.f);
    this->placeMarkAt(at);
    // The edit type is the program's: given back as it was.
    const std::wstring editType = CanvasManager::instance().editTypeName();
    const irr::s32 toolMask = CollidableRegistry::instance().toolMask;
    auto* machine = static_cast<VelmoStateMachine*>(VelmoStateMachine::instance());
    using Go = void (*)(AppStateBase&);
    const std::pair<const char*, Go> tools[] = {
        {"move", [](AppStateBase& m) { m.processEvent(tev::EvGoMoveTool()); }},
        {"add/delete", [](AppStateBase& m) { m.processEvent(tev::EvGoSpawnTool()); }},
        {"property", [](AppStateBase& m) { m.processEvent(tev::EvGoPropertyTool()); }},
    };
    for (const auto& [name, go] : tools) {
        machine->initiate();
        go(*machine);
        machine->processEvent(tev::EvSelectTargetType(this->editType()));
        this->pickAt(at);
        irr::SEvent::SMouseInput press{};
        press.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
        press.ButtonStates = irr::EMBSM_LEFT;
        machine->processEvent(iev::EvMouseDown(press));
        EXPECT_TRUE(this->node_->selected(0)) << name << " tool";

        machine->terminate();
        this->clearSelection();
    }
    CanvasManager::instance().setEditType(editType);
    CollidableRegistry::instance().toolMask = toolMask;
}

} // namespace
