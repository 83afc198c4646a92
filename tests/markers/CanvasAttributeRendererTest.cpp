/*
 * Draws attributes through CanvasAttributeRenderer on the OrthoScene fixture and checks what
 * reaches the driver, the font and the labels. visitEveryKind draws one attribute of each kind,
 * including degenerate ones, between beginScene and endScene, and answers the driver's primitive
 * count for that frame. The tests compare that count with and without an active camera and with no
 * scene manager. Labels are checked against pixelOf after the renderer sets their screen
 * positions. A recording font shows that a long board sends only on-screen rows to the font.
 */
#include "markers/CanvasAttributeRenderer.h"

#include "FixedWidthFont.h"
#include "PickTestSupport.h"
#include "canvas/GridFrame.h"
#include "canvas/InformatinBoard.h"
#include "canvas/MorphablePlane.h"
#include "canvas/PictureFrame.h"
#include "markers/ControlPointCollection.h"
#include "markers/GridMarker.h"
#include "markers/MousePickPoint.h"
#include "markers/PointMarkerCollection.h"
#include "markers/SubGridMarker.h"
#include "markers/SymbolCollection.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

using irr::core::position2di;
using irr::core::vector2df;
using irr::core::vector3df;

namespace {

//! A label that only remembers where it was put.
class RecordingLabel : public SymbolAttribute {
public:
    // Always reports itself visible and ignores visibility and font changes; it keeps only the
    // positions and the text it is given.
    bool isVisible() const override { return true; }
    void setVisible(bool) override {}
    void setCanvasPosition(const vector3df& position) override { anchor_ = position; }
    void setScreenPosition(const position2di& position) override { screen_ = position; }
    const vector3df& getCanvasPosition() const override { return anchor_; }
    void setText(const std::wstring& text) override { text_ = text; }
    const std::wstring& getText() const override { return text_; }
    void setOverrideFont(irr::gui::IGUIFont*) override {}

    vector3df anchor_;
    // Starts at (-1, -1) so a label the renderer never positioned can be told apart; the
    // no-scene-manager test relies on this.
    position2di screen_{-1, -1};
    std::wstring text_;
};

class AttributeRenderer : public OrthoScene {
protected:
    //! One attribute of every kind, with contents; zero-length arrows included.
    //! Answers the primitives the frame drew.
    irr::u32 visitEveryKind(CanvasAttributeRenderer& renderer)
    {
        irr::video::IVideoDriver* driver = device_->getVideoDriver();
        // The count answered at the end covers only what is drawn between this call and endScene.
        driver->beginScene(true, true, irr::video::SColor(0xff000000));

        GridFrame grid;
        // The grid is given levels and then one level is selected before it is visited.
        grid.buildLevels(irr::core::rectf(0, 0, 1, 1), 100, 100, false);
        grid.selectLevel(0, irr::core::rectf(0, 0, 1, 1));
        grid.Accept(renderer);

        SubGridMarker subGrid;
        subGrid.segments.emplace_back(0.f, 0.f, 1.f, 1.f);
        subGrid.Accept(renderer);

        GridMarker marker;
        auto vertical = std::make_shared<GridEdge>();
        vertical->line = irr::core::line2df(0.5f, 0, 0.5f, 1);
        vertical->vertical = 1;
        vertical->selected = 1;
        auto horizontal = std::make_shared<GridEdge>();
        horizontal->line = irr::core::line2df(0, 0.5f, 1, 0.5f);
        marker.edges = {vertical, horizontal};
        marker.intersections.push_back({vector2df(0.5f, 0.5f), vertical, horizontal});
        // An intersection with no edges at all makes the renderer cope with null edge pointers.
        marker.intersections.push_back({vector2df(0, 0), nullptr, nullptr});
        marker.Accept(renderer);

        PointMarkerCollection markers;
        markers.addPointMarker(); // both points at (0, 0): no arrow
        PointMarker& moved = markers.addPointMarker();
        moved.point = vector2df(0.2f, 0.2f);
        moved.flags = 3;
        markers.Accept(renderer);

        ControlPointCollection controls;
        controls.visibleParts = 7;
        // A default control point has its origin on its destination, which gives a zero-length
        // arrow.
        controls.elements_.push_back(std::make_shared<ControlPointAttribute>()); // origin on dest
        auto control = std::make_shared<ControlPointAttribute>();
        control->dest = vector2df(0.3f, 0.1f);
        controls.elements_.push_back(control);
        controls.Accept(renderer);

        MorphablePlane plane;
        plane.rebuild(irr::core::rectf(0, 0, 1, 1), irr::core::dimension2du(2, 2));
        // Asks for both the textured and the wireframe drawing of the same plane.
        plane.flags_ = MorphablePlane::Textured | MorphablePlane::Wireframe;
        plane.Accept(renderer);

        MousePickPoint pickPoint;
        pickPoint.Accept(renderer);

        PictureFrame frame(irr::core::rectf(0, 0, 1, 1), 0.05f);
        frame.highlight_ = true;
        frame.Accept(renderer);
        // The corner indices are cut to five, an odd length, and copied into the buffer so the
        // second Accept draws with that list; the frame must still complete.
        frame.indices_[PictureFrame::Corners].set_used(5); // fans that would wrap
        frame.buffer(PictureFrame::Corners)->Indices = frame.indices_[PictureFrame::Corners];
        frame.Accept(renderer);

        InformatinBoard board;
        // A board with one row and a title, drawn with the skin's default font.
        board.list_.emplace_back(L"0. -", L"1, 2");
        board.title_ = L"Size:1,2";
        board.Accept(renderer);

        driver->endScene();
        // With the camera active, the arrows that have length (the moved marker and the control
        // point with a destination) add six triangles that vanish without a camera.
        return driver->getPrimitiveCountDrawn(0);
    }
};

} // namespace

TEST_F(AttributeRenderer, LabelsFollowTheirAnchorsOnScreen)
{
    SymbolCollection symbols;
    symbols.elements_.push_back(std::make_shared<RecordingLabel>());
    symbols.elements_.push_back(std::make_shared<RecordingLabel>());
    symbols.elements_[0]->setCanvasPosition(vector3df(1, 1, 0));
    symbols.elements_[1]->setCanvasPosition(vector3df(-0.5f, 0.25f, 3)); // z is not used

    irr::core::matrix4 world;
    // world_ is a public member read at each visit. After the translation (0.5, -1, 0), the anchor
    // (1, 1) must land on the pixel of (1.5, 0).
    CanvasAttributeRenderer renderer(scene_, world);
    symbols.Accept(renderer);
    EXPECT_EQ(static_cast<RecordingLabel&>(*symbols.elements_[0]).screen_, pixelOf(1, 1));
    EXPECT_EQ(static_cast<RecordingLabel&>(*symbols.elements_[1]).screen_, pixelOf(-0.5f, 0.25f));

    // The world matrix may be replaced between visits.
    renderer.world_.setTranslation(vector3df(0.5f, -1, 0));
    symbols.Accept(renderer);
    EXPECT_EQ(static_cast<RecordingLabel&>(*symbols.elements_[0]).screen_, pixelOf(1.5f, 0));
}

TEST_F(AttributeRenderer, EveryKindDrawsOnTheNullDriver)
{
    CanvasAttributeRenderer renderer(scene_, irr::core::matrix4());
    const irr::u32 withCamera = visitEveryKind(renderer);
    EXPECT_GT(withCamera, 6u) << "meshes, frame and arrows reach the driver";
    // Without a camera the arrows have no size (two arrows of three triangles);
    // the rest still draws.
    scene_->setActiveCamera(nullptr);
    EXPECT_EQ(visitEveryKind(renderer), withCamera - 6u);
}

TEST_F(AttributeRenderer, WithoutASceneManagerNothingIsDrawn)
{
    // A null scene manager makes every kind draw nothing, and it leaves a label's screen position
    // at its (-1, -1) start.
    CanvasAttributeRenderer renderer(nullptr, irr::core::matrix4());
    EXPECT_EQ(visitEveryKind(renderer), 0u);
    SymbolCollection symbols;
    symbols.elements_.push_back(std::make_shared<RecordingLabel>());
    symbols.Accept(renderer);
    EXPECT_EQ(static_cast<RecordingLabel&>(*symbols.elements_[0]).screen_, position2di(-1, -1));
}

// A list of 200 points runs far below the 480-pixel screen: the rows on
// screen are drawn, the rest are not sent to the font at all.
TEST_F(AttributeRenderer, ABoardDrawsOnlyTheTextsOnScreen)
{
    // The font records each text and rectangle it is asked to draw in `drawn`.
    FixedWidthFont* font = new FixedWidthFont;
    device_->getGUIEnvironment()->getSkin()->setFont(font);
    font->drop(); // the skin holds it

    InformatinBoard board;
    board.title_ = L"Size:1,2";
    for (int i = 0; i < 200; ++i)
        board.list_.emplace_back((std::to_wstring(i) + L". p").c_str(), (std::to_wstring(i) + L", 7").c_str());
    CanvasAttributeRenderer renderer(scene_, irr::core::matrix4());
    board.Accept(renderer);

    const irr::core::recti screen(0, 0, 640, 480);
    bool firstRowDrawn = false, lastRowDrawn = false;
    for (const FixedWidthFont::Drawn& text : font->drawn) {
        // Each rectangle sent to the font must overlap the 640 x 480 screen.
        EXPECT_TRUE(text.rect.isRectCollided(screen)) << "drawn off screen: row \"" << std::string(text.text.begin(), text.text.end()) << "\"";
        firstRowDrawn = firstRowDrawn || text.text == L"0. p";
        lastRowDrawn = lastRowDrawn || text.text == L"199. p";
    }
    EXPECT_TRUE(firstRowDrawn);
    EXPECT_FALSE(lastRowDrawn);
    // Rows 16 pixels apart from y = 140 down: some twenty of the 200 show.
    EXPECT_GT(font->drawn.size(), 20u);
    EXPECT_LT(font->drawn.size(), 60u);
}
