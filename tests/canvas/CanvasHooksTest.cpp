/*
 * Tests the hooks a canvas node publishes under string keys. Each key dispatches to exactly one
 * accessor kind; fresh canvases read empty values and ignore writes to read-only keys; resizing
 * rescales and snaps child control points; images are read and set by unique name. Visibility,
 * selection, duplication by double-click and removal are driven through the same accessors.
 * Canvases from the fixture's addCanvas start at 100x100 pixels, while those from
 * CanvasManager::createCanvas alone start at 0x0.
 */
#include "tests/canvas/CanvasTestSupport.h"

#include "app/DoubleDispatcher.h"
#include "app/NamedAccessorAccessor.h"
#include "app/TextConversion.h"
#include "app/ValueAccessor.h"
#include "canvas/ControlPointNodeImpl.h"
#include "canvas/InformatinBoard.h"
#include "project/TextureProxy.h"
#include "tools/SelectToolAccessor.h"
#include "tools/SpawnToolAccessor.h"

#include <IImage.h>
#include <IVideoDriver.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cmath>

using irr::core::dimension2di;
using irr::core::rectf;
using irr::core::vector2df;

namespace fs = boost::filesystem;

namespace {

using CanvasHooksTest = CanvasTest;

// Asks the dispatcher whether a bridge joins an Accessor to the hook; the accessor is built on
// null, so only the explicit dispatch call is tested.
template <class Accessor>
bool dispatches(DispatchableParamBase* hook)
{
    Accessor accessor(nullptr);
    return DoubleDispatcher::instance().dispatch(&accessor, hook);
}

// Reads the pixel size through the canvas_size hook rather than a member, so the hook path itself
// is what gets checked.
dimension2di canvasSize(CanvasNodeImpl* canvas)
{
    return ValueAccessor<dimension2di>(canvas->find(L"canvas_size")).get_();
}

} // namespace

TEST_F(CanvasHooksTest, EveryKeyServesItsOneAccessorKind)
{
    using Check = bool (*)(DispatchableParamBase*);
    struct Case {
        const wchar_t* key;
        Check rightKind;
    };
    // Each key is paired with the only accessor kind it serves; select.canvas and prop.canvas both
    // take a SelectToolAccessor because they are the same hook.
    const Case cases[] = {
        {L"source_image", &dispatches<ValueAccessor<std::wstring>>},
        {L"source_image_candidates", &dispatches<ListAccessor<std::wstring>>},
        {L"target_image_candidates", &dispatches<ListAccessor<std::wstring>>},
        {L"source_image_path", &dispatches<ValueAccessor<std::wstring>>},
        {L"target_image", &dispatches<ValueAccessor<std::wstring>>},
        {L"target_image_path", &dispatches<ValueAccessor<std::wstring>>},
        {L"canvas_size", &dispatches<ValueAccessor<dimension2di>>},
        {L"canvas_rect", &dispatches<ValueAccessor<rectf>>},
        {L"canvas_resolution", &dispatches<ValueAccessor<dimension2di>>},
        {L"component_visibility", &dispatches<CanvasNodeImpl::VisibilityAccessor>},
        {L"spawn.canvas", &dispatches<SpawnToolAccessor>},
        {L"select.canvas", &dispatches<SelectToolAccessor>},
        {L"prop.canvas", &dispatches<SelectToolAccessor>},
    };
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    for (const Case& c : cases) {
        DispatchableParamBase* hook = canvas->find(c.key);
        ASSERT_TRUE(hook) << wideToNarrow(c.key);
        EXPECT_TRUE(c.rightKind(hook)) << wideToNarrow(c.key);
        // One kind of accessor only: a move tool or an integer reader finds nothing.
        EXPECT_FALSE(dispatches<ValueAccessor<int>>(hook)) << wideToNarrow(c.key);
    }
    // Two cross checks: a size key refuses a string reader, and a single-value key refuses a list
    // reader.
    EXPECT_FALSE(dispatches<ValueAccessor<std::wstring>>(canvas->find(L"canvas_size")));
    EXPECT_FALSE(dispatches<ListAccessor<std::wstring>>(canvas->find(L"source_image")));

    // The named-access hook has no key; it opens the whole table.
    DispatchableParamBase* named = &canvas->namedAccessHook();
    NamedAccessorAccessor tables(named);
    EXPECT_EQ(tables.target_(), named);
    EXPECT_EQ(tables.lookup_(L"canvas_rect"), canvas->find(L"canvas_rect"));
    EXPECT_EQ(tables.lookup_(L"origin_list"), canvas->getControlPointNode()->getNamedAccess().find(L"origin_list"))
        << "children's keys are in the canvas table too";
    // move.canvas is in no table, so lookup gives null rather than some other tool's hook.
    EXPECT_EQ(tables.lookup_(L"move.canvas"), nullptr);

    // "select.canvas" and "prop.canvas" are one hook.
    ASSERT_EQ(canvas->find(L"select.canvas"), canvas->find(L"prop.canvas"));
    // One hook answers both accessors: hitTest_ through prop and spareBool_ through select both
    // return true, and both report the same target.
    SelectToolAccessor select(canvas->find(L"select.canvas"));
    SelectToolAccessor prop(canvas->find(L"prop.canvas"));
    EXPECT_TRUE(prop.hitTest_());
    EXPECT_TRUE(select.spareBool_());
    EXPECT_EQ(select.target_(), prop.target_());

    // Later canvases reuse the bridges the first one registered.
    const std::size_t bridges = DoubleDispatcher::instance().bridgeCount();
    CanvasNodeImpl* second = addCanvas();
    ASSERT_TRUE(second);
    EXPECT_EQ(DoubleDispatcher::instance().bridgeCount(), bridges);
    // A second canvas from addCanvas also starts at 100x100 pixels.
    EXPECT_EQ(canvasSize(second), dimension2di(100, 100));
}

TEST_F(CanvasHooksTest, FreshCanvasReadsEmptyValues)
{
    std::shared_ptr<CanvasNode> made = CanvasManager::instance().createCanvas();
    // The cast reaches CanvasNodeImpl's find and accessors behind the CanvasNode interface, and a
    // failed cast stops the test.
    auto* canvas = dynamic_cast<CanvasNodeImpl*>(made.get());
    ASSERT_TRUE(canvas);
    EXPECT_EQ(ValueAccessor<std::wstring>(canvas->find(L"source_image")).get_(), L"");
    EXPECT_EQ(ValueAccessor<std::wstring>(canvas->find(L"target_image_path")).get_(), L"");
    EXPECT_EQ(canvasSize(canvas), dimension2di(0, 0));
    EXPECT_EQ(ValueAccessor<dimension2di>(canvas->find(L"canvas_resolution")).get_(), dimension2di(1, 1));
    EXPECT_EQ(list<std::wstring>(canvas, L"source_image_candidates"),
              list<std::wstring>(canvas, L"target_image_candidates"));

    // Read-only keys ignore writes.
    ValueAccessor<rectf>(canvas->find(L"canvas_rect")).set_(rectf(0, 0, 5, 5));
    ValueAccessor<dimension2di>(canvas->find(L"canvas_resolution")).set_(dimension2di(3, 3));
    // Both writes left the values as they were: an empty rectangle and a resolution of 1x1.
    EXPECT_EQ(canvas->canvasRect(), rectf(0, 0, 0, 0));
    EXPECT_EQ(canvas->resolution(), dimension2di(1, 1));
}

TEST_F(CanvasHooksTest, ResizeScalesAndSnapsTheChildPoints)
{
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    // The point at (0.5,0.5) sits on the corner of the square 100x100 canvas, whose rectangle is
    // ±0.5 on both axes.
    addPoint(canvas, vector2df(0.5f, 0.5f), vector2df(0.5f, 0.5f));
    ValueAccessor<dimension2di> size(canvas->find(L"canvas_size"));

    // Only the "Canvas" lines returned for this one set_ are checked below.
    const std::vector<std::wstring> lines = logged("Canvas", [&] { size.set_(dimension2di(200, 100)); });
    // Resizing to 200x100 narrows the rectangle to ±0.5 by ±0.25, scales the point's Y from 0.5 to
    // 0.25 while X stays 0.5, so it keeps its place relative to the canvas, and makes the grid
    // 48x24.
    EXPECT_EQ(canvas->canvasRect(), rectf(-0.5f, -0.25f, 0.5f, 0.25f));
    EXPECT_EQ(ValueAccessor<rectf>(canvas->find(L"canvas_rect")).get_(), canvas->canvasRect());
    EXPECT_EQ(list<vector2df>(canvas, L"origin_list"), std::vector<vector2df>{vector2df(0.5f, 0.25f)});
    EXPECT_EQ(list<vector2df>(canvas, L"dest_list"), std::vector<vector2df>{vector2df(0.5f, 0.25f)});
    EXPECT_EQ(ValueAccessor<dimension2di>(canvas->find(L"canvas_resolution")).get_(), dimension2di(48, 24));
    EXPECT_EQ(size.get_(), dimension2di(200, 100));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"Canvas pixelsize_(200,100)"), std::wstring::npos) << wideToNarrow(lines[0]);
    // The board shows the new size at once, not the one before.
    EXPECT_STREQ(canvas->informationBoard().title_.c_str(), L"Size:200,100");

    // The same size again: the line, nothing else.
    canvas->setEditMode(2);
    EXPECT_EQ(logged("Canvas", [&] { size.set_(dimension2di(200, 100)); }).size(), 1u);
    EXPECT_EQ(list<vector2df>(canvas, L"origin_list"), std::vector<vector2df>{vector2df(0.5f, 0.25f)});

    // A side that is not positive: refused, silently.
    for (const dimension2di& refused : {dimension2di(0, 100), dimension2di(100, 0), dimension2di(-5, 100)}) {
        EXPECT_TRUE(logged("Canvas", [&] { size.set_(refused); }).empty());
        // Each refused size leaves both the 200x100 pixel size and its rectangle in place.
        EXPECT_EQ(size.get_(), dimension2di(200, 100));
        EXPECT_EQ(canvas->canvasRect(), rectf(-0.5f, -0.25f, 0.5f, 0.25f));
    }
}

TEST_F(CanvasHooksTest, FirstSizeLeavesPointsOfAZeroCanvasFinite)
{
    std::shared_ptr<CanvasNode> made = CanvasManager::instance().createCanvas();
    auto* canvas = dynamic_cast<CanvasNodeImpl*>(made.get());
    ASSERT_TRUE(canvas);
    // The point is added while the canvas is still 0x0, and after the first real size of 100x100
    // it has to come back finite and where it was added.
    canvas->getControlPointNode()->addControlPoint(vector2df(0.3f, 0.2f), vector2df(0.3f, 0.2f), L"");
    ValueAccessor<dimension2di>(canvas->find(L"canvas_size")).set_(dimension2di(100, 100));
    const std::vector<vector2df> origins = list<vector2df>(canvas, L"origin_list");
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_NEAR(origins[0].X, 0.3f, 1e-5f);
    EXPECT_NEAR(origins[0].Y, 0.2f, 1e-5f);
}

TEST_F(CanvasHooksTest, ImagesAreReadAndSetByTheirUniqueNames)
{
    // A unique temporary folder holds two images with the same file name pic.png in different
    // subfolders, so both get the same short name.
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("velmo-canvas-%%%%-%%%%");
    irr::video::IVideoDriver* driver = App::instance().device()->getVideoDriver();
    for (const char* sub : {"one", "two"}) {
        fs::create_directories(dir / sub);
        // Each 4x3 image is filled with one colour, written through the video driver and then
        // dropped, as Irrlicht reference-counts what its create calls return.
        irr::video::IImage* image = driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2du(4, 3));
        image->fill(irr::video::SColor(255, 10, 20, 30));
        ASSERT_TRUE(driver->writeImageToFile(image, irr::io::path((dir / sub / "pic.png").string().c_str())));
        image->drop();
    }
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    const std::wstring base = narrowToWide(dir.string());
    canvas->loadImage(ImageRequest{base, L"./one/pic.png", ImageRequest::Source});
    canvas->loadImage(ImageRequest{base, L"./two/pic.png", ImageRequest::Target});
    canvas->loadImage(ImageRequest{base, L"./one/pic.png", 2});
    // Paths are relative to base; this last request names a file that does not exist, and a source
    // image is still present after it.
    canvas->loadImage(ImageRequest{base, L"./none.png", ImageRequest::Source});
    ASSERT_TRUE(canvas->sourceImage() && canvas->targetImage());
    const std::wstring first = canvas->sourceImage()->unique_name;
    const std::wstring second = canvas->targetImage()->unique_name;
    // Equal short names with different unique names are the case that reading and writing by
    // unique name has to tell apart.
    EXPECT_EQ(canvas->sourceImage()->short_name, canvas->targetImage()->short_name);
    ASSERT_NE(first, second);

    ValueAccessor<std::wstring> source(canvas->find(L"source_image"));
    ValueAccessor<std::wstring> target(canvas->find(L"target_image"));
    EXPECT_EQ(source.get_(), first);
    EXPECT_EQ(target.get_(), second);
    EXPECT_EQ(ValueAccessor<std::wstring>(canvas->find(L"target_image_path")).get_(), L"./two/pic.png");

    // Read then write keeps each image, though both share a short name.
    target.set_(target.get_());
    source.set_(source.get_());
    EXPECT_EQ(canvas->targetImage()->unique_name, second);
    EXPECT_EQ(canvas->sourceImage()->unique_name, first);
    source.set_(second);
    EXPECT_EQ(canvas->sourceImage()->unique_name, second);
    // An unknown name leaves the current source image in place.
    source.set_(L"no such image");
    EXPECT_EQ(canvas->sourceImage()->unique_name, second);

    const std::vector<std::wstring> candidates = list<std::wstring>(canvas, L"source_image_candidates");
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), first), candidates.end());
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), second), candidates.end());

    // Canvases are released before unused image sources are removed, and the folder goes last; the
    // error_code overload reports a failed removal instead of throwing.
    CanvasManager::instance().releaseAll();
    ImageSourceManager::instance().removeUnused();
    boost::system::error_code error;
    fs::remove_all(dir, error);
}

TEST_F(CanvasHooksTest, ComponentVisibilityReappliesTheEditMode)
{
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    auto& points = dynamic_cast<ControlPointNodeImpl&>(*canvas->getControlPointNode());
    CanvasNodeImpl::VisibilityAccessor visibility(canvas->find(L"component_visibility"));
    EXPECT_EQ(visibility.get_().bits(), 0xCul);

    points.setComponentVisible(0, true); // out of step with the edit mode
    visibility.set_(CanvasNode::VisibilityMask(0xCul));
    EXPECT_EQ(points.controls().visibleParts, 1u) << "an equal value does nothing";
    // Only a changed mask reapplies the edit mode, which brings visibleParts from the manual 1
    // back to 0; editMask then reads 1.
    visibility.set_(CanvasNode::VisibilityMask(0x4ul));
    EXPECT_EQ(points.controls().visibleParts, 0u);
    EXPECT_EQ(visibility.get_().bits(), 0x4ul);
    EXPECT_EQ(canvas->editMask(), 1u);
}

TEST_F(CanvasHooksTest, SelectingOneCanvasDeselectsTheOthers)
{
    CanvasNodeImpl* a = addCanvas();
    CanvasNodeImpl* b = addCanvas();
    ASSERT_TRUE(a && b);
    // Selection is exclusive across canvases: a hit on b deselects a, spawn_ on a selects it again
    // and deselects b, and spare_ on b leaves neither selected.
    SelectToolAccessor onA(a->find(L"prop.canvas"));
    SelectToolAccessor onB(b->find(L"prop.canvas"));
    EXPECT_TRUE(onA.hitTest_());
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(onB.hitTest_());
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());

    SpawnToolAccessor spawnA(a->find(L"spawn.canvas"));
    spawnA.spawn_();
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    onB.spare_();
    EXPECT_FALSE(a->isSelected() || b->isSelected());
}

TEST_F(CanvasHooksTest, DoubleClickDuplicatesTheCanvas)
{
    CanvasManager& manager = CanvasManager::instance();
    // Two originals: sized has a 200x100 size and a labelled point, with the edit type then set to
    // origin; geometryOnly gets its rectangle and resolution from setGeometry and refresh instead
    // of from a pixel size.
    CanvasNodeImpl* sized = addCanvas(200, 100);
    ASSERT_TRUE(sized);
    addPoint(sized, vector2df(0.1f, 0.1f), vector2df(0.15f, 0.1f), L"A");
    manager.setEditType(L"origin");

    CanvasNodeImpl* geometryOnly = addCanvas();
    ASSERT_TRUE(geometryOnly);
    geometryOnly->setGeometry(rectf(-1.0f, -0.5f, 1.0f, 0.5f), dimension2di(10, 5));
    geometryOnly->refresh();

    for (CanvasNodeImpl* original : {sized, geometryOnly}) {
        const std::size_t before = manager.canvasCount();
        SpawnToolAccessor spawn(original->find(L"spawn.canvas"));
        // The copy is appended, so it sits at the old count as index; it has to match the
        // original's size, rectangle, resolution and points, take the edit mask 1<<2 of the
        // current edit type, and lie further along X.
        spawn.doubleClick_();
        ASSERT_EQ(manager.canvasCount(), before + 1);
        auto* copy = dynamic_cast<CanvasNodeImpl*>(manager.canvasAt(static_cast<irr::s32>(before)));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->pixelSize(), original->pixelSize());
        EXPECT_EQ(copy->canvasRect(), original->canvasRect());
        EXPECT_EQ(copy->resolution(), original->resolution());
        EXPECT_EQ(list<vector2df>(copy, L"origin_list"), list<vector2df>(original, L"origin_list"));
        EXPECT_EQ(copy->editMask(), 1u << 2) << "the copy gets the current edit mode";
        EXPECT_GT(copy->getPosition().X, original->getPosition().X) << "laid out after the others";
    }
}

TEST_F(CanvasHooksTest, DeletingTheOnlyCanvasLeavesNothingBehind)
{
    CanvasManager& manager = CanvasManager::instance();
    CanvasNodeImpl* canvas = addCanvas();
    ASSERT_TRUE(canvas);
    irr::scene::ISceneNode* root = canvas->getParent();
    ASSERT_TRUE(root);
    // The parent's child count is taken now so the test can check that removal takes the canvas
    // node out of the scene.
    const irr::u32 children = root->getChildren().size();

    SpawnToolAccessor spawn(canvas->find(L"spawn.canvas"));
    NamedAccessorAccessor tables(&canvas->namedAccessHook());
    ValueAccessor<dimension2di> size(canvas->find(L"canvas_size"));
    spawn.remove_(); // the canvas dies inside its own hook
    // The object is gone, so the pointer is cleared; from here on only the accessors made
    // beforehand are used.
    canvas = nullptr;

    EXPECT_EQ(manager.canvasCount(), 0u);
    EXPECT_EQ(root->getChildren().size(), children - 1);
    // With no canvas left, the manager's bounds fall back to the box from -1 to 1 in X and Y.
    EXPECT_EQ(manager.getBounds(), irr::core::aabbox3df(-1, -1, 0, 1, 1, 0));
    // Everything that reached the canvas is cut off.
    EXPECT_EQ(spawn.target_(), nullptr);
    EXPECT_EQ(tables.lookup_(L"canvas_rect"), nullptr);
    EXPECT_EQ(size.get_(), dimension2di(0, 0));
    // A second remove_ and a double-click through the dead hook do nothing, and the canvas count
    // stays 0.
    spawn.remove_();
    spawn.doubleClick_();
    EXPECT_EQ(manager.canvasCount(), 0u);
    // The signals the canvas listened to fire into nothing (a dead slot would
    // rebuild or re-add it), and nothing built since takes its place.
    PropertyStore::instance().setBool(L"visibility.grid", true);
    PropertyStore::instance().setBool(L"visibility.grid", false);
    ImageSourceManager::instance().removeUnused(); // fires the image-source change
    manager.setEditType(L"origin");
    manager.deselectAll();
    EXPECT_EQ(manager.canvasCount(), 0u);
    EXPECT_EQ(root->getChildren().size(), children - 1);
    EXPECT_EQ(manager.getBounds(), irr::core::aabbox3df(-1, -1, 0, 1, 1, 0));
}
