/*
 * Exercises CanvasNodeImpl through the shared CanvasTest fixture. It covers a new canvas's
 * defaults, display-mode fades stepped by OnAnimate, and edit modes driven by the global
 * CanvasManager. It also covers the information board, unmorphPoint, copyFrom, the visibility
 * settings, refused geometry, the grid frame levels and the mesh budget. CanvasViewTest adds an
 * orthographic camera and a frame() helper that renders one scene pass and returns the driver's
 * primitive count, so picks and drawing can be checked in window pixels and triangles. Its
 * TearDown terminates the state machine and restores the fixed mask, the camera and both
 * visibility settings.
 */
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/ControlPointNodeImpl.h"
#include "canvas/GridFrame.h"
#include "canvas/InformatinBoard.h"
#include "canvas/MorphablePlane.h"
#include "canvas/PictureFrame.h"
#include "markers/CollidableRegistry.h"
#include "markers/GridMarkerNodeImpl.h"
#include "markers/PointMarkerNodeImpl.h"
#include "tools/SelectToolAccessor.h"
#include "tools/ToolEvents.h"
#include "tools/ToolStates.h"
#include "tools/VelmoStateMachine.h"

#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <cmath>
#include <iterator>
#include <limits>

using irr::core::dimension2di;
using irr::core::rectf;
using irr::core::vector2df;

namespace {

using CanvasNodeTest = CanvasTest;

// Passes time 0: the fades here advance per call, which is why the fade tests count frames.
void animate(CanvasNodeImpl* canvas, int frames)
{
    for (int i = 0; i < frames; ++i)
        canvas->OnAnimate(0);
}

std::wstring text(const irr::core::stringw& s) { return s.c_str(); }

} // namespace

TEST_F(CanvasNodeTest, NewCanvasShowsTheSourcePlaneAndItsSize)
{
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    // The canvas and its three children carry ids 4, 8, 16 and 32, the same bits the edit-type
    // pick masks add to 1.
    EXPECT_EQ(canvas->getID(), 4);
    // A fade's t runs from 0, fully shown, to 1, hidden, so only the source plane starts visible.
    EXPECT_EQ(canvas->fade(CanvasNodeImpl::SourcePlane).t, 0.0f);
    EXPECT_EQ(canvas->fade(CanvasNodeImpl::TargetPlane).t, 1.0f);
    EXPECT_EQ(canvas->fade(CanvasNodeImpl::MorphedPlane).t, 1.0f);
    EXPECT_EQ(canvas->componentVisibility().bits(), 0xCul);
    // A new canvas has 48 × 48 cells over a 1 × 1 rect centred on 0, and its board title gives
    // 100,100 pixels.
    EXPECT_EQ(canvas->resolution(), dimension2di(48, 48));
    EXPECT_EQ(canvas->canvasRect(), rectf(-0.5f, -0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(canvas->pictureFrame());

    const InformatinBoard& board = canvas->informationBoard();
    EXPECT_EQ(text(board.title_), L"Size:100,100");
    EXPECT_EQ(text(board.captions_[0]), L"B:");
    EXPECT_EQ(text(board.captions_[1]), L"T:");
    EXPECT_EQ(text(board.captions_[2]), L"M:");

    // The padded box (ratio 0.25) is what the engine and the layout see.
    EXPECT_NEAR(canvas->getBoundingBox().MinEdge.X, -0.75f, 1e-6f);
    EXPECT_NEAR(canvas->getBoundingBox().MaxEdge.Y, 0.75f, 1e-6f);

    // The children hang under the canvas, each with its own pick id.
    EXPECT_EQ(canvas->getControlPointNode()->getParent(), canvas);
    EXPECT_EQ(canvas->getControlPointNode()->getID(), 8);
    EXPECT_EQ(canvas->getPointMarkerNode()->getID(), 16);
    EXPECT_EQ(canvas->getGridMarkerNode()->getID(), 32);
}

TEST_F(CanvasNodeTest, DisplayModeFadesOverTwentyFrames)
{
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    canvas->setDisplayMode(CanvasNode::ShowMorphed);
    animate(canvas, 10);
    const PlaneFade& source = canvas->fade(CanvasNodeImpl::SourcePlane);
    const PlaneFade& target = canvas->fade(CanvasNodeImpl::TargetPlane);
    const PlaneFade& morphed = canvas->fade(CanvasNodeImpl::MorphedPlane);
    // Each OnAnimate moves a fade by 1/20. After 10 calls source t has risen to 0.5 and morphed t
    // has fallen to 0.5; after 20 both fades are finished.
    EXPECT_NEAR(source.t, 0.5f, 1e-5f);
    EXPECT_EQ(source.state, PlaneFade::Hiding);
    EXPECT_NEAR(morphed.t, 0.5f, 1e-5f);
    EXPECT_EQ(morphed.state, PlaneFade::Showing);
    EXPECT_EQ(target.state, PlaneFade::Hidden);

    animate(canvas, 10);
    EXPECT_NEAR(source.t, 1.0f, 1e-5f);
    EXPECT_EQ(source.state, PlaneFade::Hidden);
    EXPECT_NEAR(morphed.t, 0.0f, 1e-5f);
    EXPECT_EQ(morphed.state, PlaneFade::Shown);

    // Two switches in one frame: the last one wins; a switch mid-fade goes on from t.
    canvas->setDisplayMode(CanvasNode::ShowSource);
    // Only the last request, ShowTarget, is taken. Five steps move target from 1 to 0.75 and
    // morphed from 0 up to 0.25, while source stays hidden.
    canvas->setDisplayMode(CanvasNode::ShowTarget);
    animate(canvas, 5);
    EXPECT_EQ(source.state, PlaneFade::Hidden);
    EXPECT_EQ(target.state, PlaneFade::Showing);
    EXPECT_NEAR(target.t, 0.75f, 1e-5f);
    EXPECT_NEAR(morphed.t, 0.25f, 1e-5f);

    // Modes outside 0-2 are ignored.
    for (irr::s32 mode : {-1, 3, 1000}) {
        // Invalid modes leave the fades already in flight untouched.
        canvas->setDisplayMode(mode);
        EXPECT_EQ(target.state, PlaneFade::Showing) << mode;
        EXPECT_EQ(morphed.state, PlaneFade::Hiding) << mode;
    }
}

TEST_F(CanvasNodeTest, EditModeShowsTheChildrensParts)
{
    struct Case {
        const wchar_t* editType;
        irr::u32 controlParts; // origins 1, destinations 2, edges 4
        bool pointMarkers;
        bool gridMarker;
        bool canvasTool;
    };
    // Per the controlParts bits, origin shows origins and edges (1 + 4 = 5), dest shows
    // destinations and edges (2 + 4 = 6), and edge shows edges alone.
    const Case cases[] = {
        {L"default", 0, false, false, false}, {L"canvas", 0, false, false, true}, {L"origin", 5, false, false, false},
        {L"dest", 6, false, false, false},    {L"edge", 4, false, false, false},  {L"pmarker", 0, true, false, false},
        {L"gmarker", 0, false, true, false},  {L"lmarker", 0, false, false, false},
    };
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    const auto& points = dynamic_cast<ControlPointNodeImpl&>(*canvas->getControlPointNode());
    const auto& markers = dynamic_cast<PointMarkerNodeImpl&>(*canvas->getPointMarkerNode());
    const auto& grid = dynamic_cast<GridMarkerNodeImpl&>(*canvas->getGridMarkerNode());
    for (const Case& c : cases) {
        // The type is set through the global manager, which passes it on to this canvas too.
        CanvasManager::instance().setEditType(c.editType);
        EXPECT_EQ(points.controls().visibleParts, c.controlParts) << c.editType;
        EXPECT_EQ(markers.isActive(), c.pointMarkers) << c.editType;
        EXPECT_EQ(grid.isActive(), c.gridMarker) << c.editType;
        EXPECT_EQ(canvas->isCanvasToolActive(), c.canvasTool) << c.editType;
    }
    canvas->setEditMode(2);
    // clearEditMode after an active mode empties the mask and hides every control part.
    canvas->clearEditMode();
    EXPECT_EQ(canvas->editMask(), 0u);
    EXPECT_EQ(points.controls().visibleParts, 0u);
}

TEST_F(CanvasNodeTest, BoardListsThePointsOfTheEditedPart)
{
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    addPoint(canvas, vector2df(0.25f, -0.25f), vector2df(0.25f, 0.25f));
    addPoint(canvas, vector2df(-0.25f, 0.0f), vector2df(-0.25f, 0.0f), L"A");

    struct Case {
        irr::s32 editType;
        irr::s32 pixelOrigin;
        std::vector<std::pair<std::wstring, std::wstring>> rows;
    };
    // Pixels are on the 100 × 100 canvas. Origin 0 counts from the corner at (-0.5, -0.5), so
    // (0.25, -0.25) gives 75, 25; origin 1 counts from the centre, giving 25, -25. Type 2 lists
    // origins and type 3 destinations, where (0.25, 0.25) gives 75, 75. Type 4 lists edges with
    // labels but no value, and type 1 lists nothing.
    const Case cases[] = {
        {2, 0, {{L"0. -", L"75, 25"}, {L"1. A", L"25, 50"}}},
        {3, 0, {{L"0. -", L"75, 75"}, {L"1. A", L"25, 50"}}},
        {4, 0, {{L"0. -", L""}, {L"1. A", L""}}},
        {2, 1, {{L"0. -", L"25, -25"}, {L"1. A", L"-25, 0"}}},
        {1, 0, {}},
    };
    for (const Case& c : cases) {
        canvas->setPixelOrigin(c.pixelOrigin);
        canvas->setEditMode(c.editType);
        std::vector<std::pair<std::wstring, std::wstring>> rows;
        for (const InformatinBoard::Pair& pair : canvas->informationBoard().list_)
            rows.emplace_back(text(pair.label), text(pair.value));
        EXPECT_EQ(rows, c.rows) << "edit type " << c.editType << ", origin " << c.pixelOrigin;
    }
    // The origin mode changes only the pixel reading.
    EXPECT_EQ(list<vector2df>(canvas, L"origin_list"),
              (std::vector<vector2df>{vector2df(0.25f, -0.25f), vector2df(-0.25f, 0.0f)}));

    // Other modes are refused: the reading and the grid frame keep the last good mode.
    for (irr::s32 mode : {0, 1}) {
        canvas->setPixelOrigin(mode);
        for (irr::s32 refused : {-1, 2, 7}) {
            // Only 0 and 1 are accepted; -1, 2 and 7 leave the last accepted mode in place.
            canvas->setPixelOrigin(refused);
            EXPECT_EQ(canvas->pixelOrigin(), mode) << "mode " << refused << " after " << mode;
        }
    }
}

TEST_F(CanvasNodeTest, UnmorphPointUndoesAFivePointMorph)
{
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    // Four points on a 0.6-wide square plus the centre, each moved a little; the centre moves
    // most, by (0.05, 0.04).
    const vector2df origins[] = {{-0.3f, -0.3f}, {0.3f, -0.3f}, {0.3f, 0.3f}, {-0.3f, 0.3f}, {0.0f, 0.0f}};
    const vector2df moves[] = {{-0.02f, 0.01f}, {0.03f, -0.02f}, {0.02f, 0.02f}, {-0.01f, 0.03f}, {0.05f, 0.04f}};
    for (int i = 0; i < 5; ++i)
        canvas->getControlPointNode()->addControlPoint(origins[i], origins[i] + moves[i], L"");
    canvas->refresh();

    const auto* morphed = canvas->plane(CanvasNodeImpl::MorphedPlane).meshBuffer();
    const auto* flat = canvas->plane(CanvasNodeImpl::SourcePlane).meshBuffer();
    ASSERT_EQ(morphed->Vertices.size(), flat->Vertices.size());
    // A row of 48 cells has 49 vertices, so row 24, column 24 is the middle vertex, at (0, 0)
    // before the morph. Its X near 0.05 follows the centre point's move.
    const vector2df centre(morphed->Vertices[24 * 49 + 24].Pos.X, morphed->Vertices[24 * 49 + 24].Pos.Y);
    EXPECT_NEAR(centre.X, 0.05f, 1e-4f) << "the morph moved the middle";
    // Every morphed vertex must map back to its flat counterpart to within 1e-5.
    for (irr::u32 i = 0; i < morphed->Vertices.size(); ++i) {
        const vector2df p(morphed->Vertices[i].Pos.X, morphed->Vertices[i].Pos.Y);
        vector2df back(-9, -9);
        ASSERT_TRUE(canvas->unmorphPoint(p, back)) << "vertex " << i;
        EXPECT_NEAR(back.X, flat->Vertices[i].Pos.X, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(back.Y, flat->Vertices[i].Pos.Y, 1e-5f) << "vertex " << i;
    }
    // Through the control-point node's own signal, as its spawn uses it.
    vector2df back;
    // Fed the centre point's destination, the control-point node's unmorphPoint_ signal returns
    // that point's origin.
    ASSERT_TRUE(canvas->getControlPointNode()->unmorphPoint_(origins[4] + moves[4], back));
    EXPECT_NEAR(back.X, 0.0f, 1e-4f);
    EXPECT_NEAR(back.Y, 0.0f, 1e-4f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points off the morphed plane, and a NaN, fail and leave the output as it was.
    for (const vector2df& outside : {vector2df(2, 2), vector2df(-0.6f, 0), vector2df(nan, 0)}) {
        vector2df untouched(7, 7);
        EXPECT_FALSE(canvas->unmorphPoint(outside, untouched)) << outside.X << ", " << outside.Y;
        EXPECT_EQ(untouched, vector2df(7, 7));
    }
}

TEST_F(CanvasNodeTest, UnmorphPointSkipsFoldedAndFlatTriangles)
{
    struct Case {
        const char* name;
        std::function<vector2df(const vector2df&)> bend;
        vector2df query;
        bool found;
        vector2df expected;
    };
    // Triangles whose orientation flips (mirrored) or whose area vanishes (flattened, collapsed)
    // are skipped, so those queries fail. The shifted case maps (0.2, 0.2) back to (0.1, 0.2).
    const Case cases[] = {
        {"identity", [](const vector2df& p) { return p; }, {0.1f, 0.2f}, true, {0.1f, 0.2f}},
        {"shifted", [](const vector2df& p) { return p + vector2df(0.1f, 0); }, {0.2f, 0.2f}, true, {0.1f, 0.2f}},
        {"mirrored: every triangle folded", [](const vector2df& p) { return vector2df(-p.X, p.Y); },
         {0.1f, 0.2f}, false, {}},
        {"flattened onto a line", [](const vector2df& p) { return vector2df(p.X, 0); }, {0.1f, 0.0f}, false, {}},
        {"collapsed to a point", [](const vector2df&) { return vector2df(0, 0); }, {0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        CanvasNodeImpl* canvas = addCanvas();
        ASSERT_TRUE(canvas);
        MorphablePlane& morphed = canvas->plane(CanvasNodeImpl::MorphedPlane);
        // Bends the morphed plane's vertices directly and rebuilds its buffer, without going
        // through control points.
        for (irr::u32 i = 0; i < morphed.vertices_.size(); ++i) {
            irr::core::vector3df& pos = morphed.vertices_[i].Pos;
            const vector2df bent = c.bend(vector2df(pos.X, pos.Y));
            pos.X = bent.X;
            pos.Y = bent.Y;
        }
        morphed.rebuildBuffer();
        vector2df out(7, 7);
        EXPECT_EQ(canvas->unmorphPoint(c.query, out), c.found) << c.name;
        if (c.found) {
            EXPECT_NEAR(out.X, c.expected.X, 1e-5f) << c.name;
            EXPECT_NEAR(out.Y, c.expected.Y, 1e-5f) << c.name;
        } else {
            EXPECT_EQ(out, vector2df(7, 7)) << c.name;
        }
        // Releases every canvas before the next case adds its own.
        CanvasManager::instance().releaseAll();
    }
}

TEST_F(CanvasNodeTest, CopyTakesGeometryImagesAndPoints)
{
    CanvasNodeImpl* sized = addCanvas(200, 100);
    ASSERT_TRUE(sized);
    addPoint(sized, vector2df(0.1f, 0.1f), vector2df(0.2f, 0.1f), L"P");
    sized->getPointMarkerNode()->addMarker(vector2df(0.1f, -0.1f));

    // Loaded from a project with geometry only: no pixel size.
    CanvasNodeImpl* geometryOnly = addCanvas();
    ASSERT_TRUE(geometryOnly);
    // setGeometry sets the rect and cell count but leaves no pixel size, as when a project loads
    // geometry alone.
    geometryOnly->setGeometry(rectf(-1.0f, -0.5f, 1.0f, 0.5f), dimension2di(10, 5));
    geometryOnly->refresh();
    EXPECT_EQ(geometryOnly->pixelSize(), dimension2di(0, 0));

    // Both originals, with and without a pixel size, must pass on size, rect, resolution, mesh and
    // control points.
    for (CanvasNodeImpl* original : {sized, geometryOnly}) {
        std::shared_ptr<CanvasNode> made = CanvasManager::instance().createCanvas();
        auto* copy = dynamic_cast<CanvasNodeImpl*>(made.get());
        ASSERT_TRUE(copy);
        copy->copyFrom(original);
        copy->refresh();
        EXPECT_EQ(copy->pixelSize(), original->pixelSize());
        EXPECT_EQ(copy->canvasRect(), original->canvasRect());
        EXPECT_EQ(copy->resolution(), original->resolution());
        EXPECT_EQ(copy->plane(CanvasNodeImpl::SourcePlane).vertices_.size(),
                  original->plane(CanvasNodeImpl::SourcePlane).vertices_.size());
        EXPECT_EQ(list<vector2df>(copy, L"origin_list"), list<vector2df>(original, L"origin_list"));
        EXPECT_EQ(list<std::wstring>(copy, L"control_symbol"), list<std::wstring>(original, L"control_symbol"));
    }
    // Two originals plus two copies: the copies stay with the manager after made goes out of
    // scope.
    EXPECT_EQ(CanvasManager::instance().canvasCount(), 4u);

    // Anything but a canvas made by createCanvasNode is not copied.
    CanvasNodeImpl* plain = addCanvas();
    ASSERT_TRUE(plain);
    // Null and self are ignored, so the plain canvas keeps no control points.
    plain->copyFrom(nullptr);
    plain->copyFrom(plain);
    EXPECT_TRUE(list<vector2df>(plain, L"origin_list").empty());
}

TEST_F(CanvasNodeTest, SettingsSwitchGridFrameAndWireframeFromTheirNextChange)
{
    PropertyStore& settings = PropertyStore::instance();
    settings.setBool(L"visibility.grid", true);
    settings.setBool(L"visibility.mesh", true);
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    // A canvas reads the two settings only when they change, so values set before its creation do
    // not reach it; toggling each setting off and on does.
    EXPECT_EQ(canvas->decorationFlags(), 0u) << "not read at creation";
    EXPECT_EQ(canvas->plane(CanvasNodeImpl::SourcePlane).flags_ & MorphablePlane::Wireframe, 0);

    settings.setBool(L"visibility.grid", false);
    settings.setBool(L"visibility.grid", true);
    settings.setBool(L"visibility.mesh", false);
    settings.setBool(L"visibility.mesh", true);
    EXPECT_EQ(canvas->decorationFlags(), static_cast<irr::u32>(CanvasNodeImpl::DrawGridFrame));
    // The mesh setting turns on the wireframe flag of all three planes.
    for (auto plane : {CanvasNodeImpl::SourcePlane, CanvasNodeImpl::TargetPlane, CanvasNodeImpl::MorphedPlane})
        EXPECT_NE(canvas->plane(plane).flags_ & MorphablePlane::Wireframe, 0) << plane;

    // A value that is not a boolean changes nothing.
    settings.setString(L"visibility.grid", L"maybe");
    EXPECT_EQ(canvas->decorationFlags(), static_cast<irr::u32>(CanvasNodeImpl::DrawGridFrame));
    settings.setBool(L"visibility.grid", false);
    settings.setBool(L"visibility.mesh", false);
    EXPECT_EQ(canvas->decorationFlags(), 0u);
}

TEST_F(CanvasNodeTest, SizesThatGiveNoGeometryAreRefused)
{
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    const float inf = std::numeric_limits<float>::infinity();
    // Each of these calls is refused: a zero or negative pixel size, a non-finite rect, zero
    // cells, and 300 × 300 cells, whose 301 × 301 vertices exceed what 16-bit indices reach. The
    // defaults stay.
    canvas->setPixelSize(dimension2di(0, 0));
    canvas->setPixelSize(dimension2di(-3, 10));
    canvas->setGeometry(rectf(-1, -1, inf, 1), dimension2di(4, 4));
    canvas->setGeometry(rectf(-1, -1, 1, 1), dimension2di(0, 4));
    canvas->setGeometry(rectf(-1, -1, 1, 1), dimension2di(300, 300)); // beyond 16-bit indices
    EXPECT_EQ(canvas->pixelSize(), dimension2di(100, 100));
    EXPECT_EQ(canvas->canvasRect(), rectf(-0.5f, -0.5f, 0.5f, 0.5f));
    EXPECT_EQ(canvas->resolution(), dimension2di(48, 48));

    // No grid levels without a pixel size: nothing is selected, nothing fails.
    canvas->setGeometry(rectf(-1, -1, 1, 1), dimension2di(4, 4));
    canvas->refresh();
    animate(canvas, 1);
    EXPECT_EQ(canvas->resolution(), dimension2di(4, 4));
}

TEST_F(CanvasNodeTest, GridFrameShowsTheLevelThatFitsTheView)
{
    irr::scene::ISceneManager* scene = App::instance().device()->getSceneManager();
    irr::scene::ICameraSceneNode* before = scene->getActiveCamera();
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    // Looking at the canvas centre, wherever the layout put it.
    const irr::core::vector3df centre = canvas->getAbsolutePosition();
    irr::scene::ICameraSceneNode* camera =
        scene->addCameraSceneNode(nullptr, centre + irr::core::vector3df(0, 0, -1), centre, -1, true);
    const GridFrame& grid = canvas->gridFrame();
    // Four levels for the 100-pixel canvas: lines every 1, 10, 100 and 1000 pixels.
    ASSERT_EQ(grid.levelCount(), 4u); // lines every 1, 10, 100 and 1000 pixels

    // Sets a square orthographic view viewSize world units wide and draws twice before counting
    // the visible lines.
    const auto visibleAfterDrawing = [&](irr::f32 viewSize) {
        irr::core::matrix4 projection;
        projection.buildProjectionMatrixOrthoLH(viewSize, viewSize, 0.1f, 10.0f);
        camera->setProjectionMatrix(projection, true);
        scene->drawAll(); // the camera takes its view; the canvas animates and renders
        scene->drawAll();
        return static_cast<std::size_t>(std::distance(grid.visibleLines().begin(), grid.visibleLines().end()));
    };
    const auto levelSize = [&](irr::u32 level) {
        return grid.level(level).vertical.size() + grid.level(level).horizontal.size();
    };
    // 120 image pixels in view: 10-pixel lines; 1200: 100-pixel lines.
    EXPECT_EQ(visibleAfterDrawing(1.2f), levelSize(1));
    EXPECT_EQ(visibleAfterDrawing(12.0f), levelSize(2));
    const std::size_t zoomed = visibleAfterDrawing(0.05f);
    EXPECT_GT(zoomed, 0u);
    EXPECT_LT(zoomed, levelSize(0)) << "one-pixel lines, only those in view";

    // Without a pixel size there are no levels and nothing is shown.
    canvas->setGeometry(rectf(-0.5f, -0.5f, 0.5f, 0.5f), dimension2di(4, 4));
    canvas->refresh();
    EXPECT_EQ(visibleAfterDrawing(1.2f), 0u);

    // A pick posts the focus event: the move tool waiting for one takes the canvas.
    auto& machine = dynamic_cast<VelmoStateMachine&>(*VelmoStateMachine::instance());
    // The move tool is put in its focus-lost state; onPick posts the focus event that moves it to
    // the focused state.
    machine.initiate();
    machine.processEvent(tev::EvGoMoveTool());
    ASSERT_TRUE(machine.state_cast<const MoveToolFocusLostSt*>());
    canvas->onPick(irr::core::line3df(), irr::core::vector3df(), irr::core::position2di());
    EXPECT_TRUE(machine.state_cast<const MoveToolFocusedSt*>());
    machine.terminate();

    // Restores the previous camera for later tests.
    camera->remove();
    scene->setActiveCamera(before);
}

namespace {

//! Canvases seen through an orthographic camera, with a helper to draw frames.
class CanvasViewTest : public CanvasTest {
protected:
    void SetUp() override
    {
        savedFixedMask_ = CollidableRegistry::instance().fixedMask;
        scene_ = App::instance().device()->getSceneManager();
        before_ = scene_->getActiveCamera();
        // The camera looks down +Z from z = -10; look moves it.
        camera_ = scene_->addCameraSceneNode(nullptr, irr::core::vector3df(0, 0, -10), irr::core::vector3df(), -1, true);
    }
    void TearDown() override
    {
        VelmoStateMachine::instance()->terminate();
        CollidableRegistry::instance().fixedMask = savedFixedMask_;
        camera_->remove();
        scene_->setActiveCamera(before_);
        PropertyStore::instance().setBool(L"visibility.grid", false);
        PropertyStore::instance().setBool(L"visibility.mesh", false);
        CanvasTest::TearDown();
    }

    //! Centres the camera on (x, y), showing width world units across.
    void look(irr::f32 x, irr::f32 y, irr::f32 width)
    {
        camera_->setPosition(irr::core::vector3df(x, y, -10));
        camera_->setTarget(irr::core::vector3df(x, y, 0));
        irr::core::matrix4 projection;
        // The height keeps a 1280 : 1024 aspect, so a width of 6 gives a view 4.8 high.
        projection.buildProjectionMatrixOrthoLH(width, width * 1024 / 1280, 1, 100);
        camera_->setProjectionMatrix(projection, true);
        frame();
    }

    //! One frame (the scene animates once); the primitives the driver drew.
    irr::u32 frame()
    {
        irr::video::IVideoDriver* driver = App::instance().device()->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(0xff646464));
        scene_->drawAll();
        driver->endScene();
        // Returns only the primitives drawn in this one frame.
        return driver->getPrimitiveCountDrawn(0);
    }

    //! The window pixel of a world point.
    irr::core::position2di pixelOf(const irr::core::vector3df& world) const
    {
        return scene_->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(world, camera_);
    }

    irr::scene::ISceneManager* scene_ = nullptr;
    irr::scene::ICameraSceneNode* before_ = nullptr;
    irr::scene::ICameraSceneNode* camera_ = nullptr;
    irr::s32 savedFixedMask_ = -1;
};

} // namespace

TEST_F(CanvasViewTest, PickOverACanvasFocusesThatCanvas)
{
    CollidableRegistry& registry = CollidableRegistry::instance();
    registry.fixedMask = 2; // as at start-up
    AppStateBase* machine = VelmoStateMachine::instance();
    machine->initiate();
    machine->processEvent(tev::EvGoSpawnTool());
    machine->processEvent(tev::EvSelectTargetType(L"canvas"));
    // Choosing the canvas target type sets the tool mask to 1 + 4, which includes the canvas id 4.
    ASSERT_EQ(registry.toolMask, 5);

    CanvasNodeImpl* a = addCanvas();
    CanvasNodeImpl* b = addCanvas();
    ASSERT_TRUE(a && b);
    const irr::core::vector3df pa = a->getAbsolutePosition();
    const irr::core::vector3df pb = b->getAbsolutePosition();
    // The view is centred between the two canvases and is 6 units wide.
    look((pa.X + pb.X) / 2, 0, 6);

    // The spawn tool selects the canvas that has the focus when the button
    // goes down. The cursor rests for two frames: the tool lets go of the old
    // focus on the first and takes the new one on the next.
    const auto pressAfterPickAt = [&](const irr::core::vector3df& world) {
        // Two frames per press, posting EvLostFocus on each missed frame as the main loop would;
        // the result is the second frame's pick.
        bool hit = false;
        for (int frame = 0; frame < 2; ++frame) {
            hit = registry.pick(pixelOf(world));
            if (!hit)
                machine->processEvent(cev::EvLostFocus()); // what the main loop posts
        }
        machine->processEvent(iev::EvMouseDown(irr::SEvent::SMouseInput{}));
        return hit;
    };
    struct Case {
        const char* name;
        irr::core::vector3df at;
        bool hit, aPicked, bPicked, aSelected, bSelected;
    };
    // The corner case hits the padded box, which reaches 0.75, outside the 0.5-wide plane. The
    // last case misses both canvases; A stays selected from the case before, since a press without
    // focus selects nothing new.
    const Case cases[] = {
        {"middle of A", pa, true, true, false, true, false},
        {"middle of B", pb, true, false, true, false, true},
        {"A's padded corner, beside its plane", pa + irr::core::vector3df(-0.7f, 0.7f, 0), true, true, false, true,
         false},
        {"above both: focus lost, nothing selected anew", irr::core::vector3df(pa.X, 1.5f, 0), false, false, false,
         true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pressAfterPickAt(c.at), c.hit) << c.name;
        EXPECT_EQ(a->picked(), c.aPicked) << c.name;
        EXPECT_EQ(b->picked(), c.bPicked) << c.name;
        EXPECT_EQ(a->isSelected(), c.aSelected) << c.name;
        EXPECT_EQ(b->isSelected(), c.bSelected) << c.name;
    }

    // Outside the canvas edit type's mask the canvas is not picked.
    machine->processEvent(tev::EvSelectTargetType(L"default"));
    EXPECT_FALSE(registry.pick(pixelOf(pa)));
    EXPECT_FALSE(a->picked());
}

TEST_F(CanvasViewTest, DrawsEveryDisplayModeAndTheGridFrame)
{
    CanvasNodeImpl* canvas = addCanvas(200, 100);
    ASSERT_TRUE(canvas);
    look(canvas->getAbsolutePosition().X, 0, 3.2f);
    const irr::u32 planeTriangles = canvas->plane(CanvasNodeImpl::SourcePlane).meshBuffer()->getIndexCount() / 3;
    // A 200 × 100 canvas gets 48 × 24 cells here, two triangles each.
    ASSERT_EQ(planeTriangles, 2u * 48 * 24);
    // The frame, the board and the children: what is drawn besides the planes.
    const irr::u32 rest = frame() - planeTriangles;

    struct Step {
        const char* name;
        std::function<void()> action;
        int frames;
        irr::u32 planesDrawn;
    };
    // Ten of the 20 fade frames leave two planes drawing; twenty finish the fade and leave one.
    // The wireframe pass draws the shown plane again and stays on, so later steps also expect two.
    const Step steps[] = {
        {"half way to the morphed plane", [&] { canvas->setDisplayMode(CanvasNode::ShowMorphed); }, 10, 2},
        {"morphed plane shown", [] {}, 10, 1},
        {"half way to the target plane", [&] { canvas->setDisplayMode(CanvasNode::ShowTarget); }, 10, 2},
        {"target plane shown", [] {}, 10, 1},
        {"back to the source plane", [&] { canvas->setDisplayMode(CanvasNode::ShowSource); }, 20, 1},
        {"wireframe pass on", [] { PropertyStore::instance().setBool(L"visibility.mesh", true); }, 1, 2},
        {"grid frame on", [] { PropertyStore::instance().setBool(L"visibility.grid", true); }, 1, 2},
        {"mode out of range ignored", [&] { canvas->setDisplayMode(7); }, 5, 2},
    };
    for (const Step& step : steps) {
        step.action();
        irr::u32 drawn = 0;
        for (int i = 0; i < step.frames; ++i)
            drawn = frame();
        EXPECT_EQ(drawn, rest + step.planesDrawn * planeTriangles) << step.name;
    }
    EXPECT_TRUE(canvas->decorationFlags() & CanvasNodeImpl::DrawGridFrame);
    EXPECT_NE(canvas->gridFrame().visibleLines().begin(), canvas->gridFrame().visibleLines().end());

    // Selected under the canvas tool: the highlight band is drawn as well.
    CanvasManager::instance().setEditType(L"canvas");
    SelectToolAccessor(canvas->find(L"select.canvas")).hitTest_();
    EXPECT_GT(frame(), rest + 2 * planeTriangles);
    EXPECT_TRUE(canvas->pictureFrame()->highlight_);
}

TEST_F(CanvasNodeTest, ANewCanvasMustFitTheMeshBudgetOfAProject)
{
    // Two canvases of the default 48 x 48 cells and a budget of three.
    addCanvas();
    CanvasNodeImpl* second = addCanvas();
    ASSERT_EQ(meshVerticesOf(*second), 49 * 49);
    // The two canvases already use 2 × 49² vertices, so a budget of 3 × 49² leaves room for
    // exactly 49² more.
    const std::int64_t budget = 3 * 49 * 49;
    struct Case {
        const char* name;
        std::int64_t vertices;
        bool room;
    };
    const Case cases[] = {
        {"a third of the same", 49 * 49, true},
        {"one vertex more", 49 * 49 + 1, false},
        {"a plane of the finest mesh", 256 * 256, false},
    };
    for (const Case& c : cases) {
        // room starts opposite to the expected value, so a result that was never assigned fails. A
        // refusal logs one TOOL message; a fit logs none.
        bool room = !c.room;
        const std::vector<std::wstring> tool = logged("TOOL", [&] { room = roomForCanvasMesh(c.vertices, budget); });
        EXPECT_EQ(room, c.room) << c.name;
        EXPECT_EQ(tool.size(), c.room ? 0u : 1u) << c.name;
    }
}
