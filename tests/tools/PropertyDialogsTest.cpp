/*
 * Tests the canvas, point and grid property dialogs against fake nodes whose hooks record each
 * value and count each write, then checks the dialog registry and drives the dialogs through the
 * property tool's state machine. DialogSet builds the whole user GUI and hands out its three
 * dialogs, and PropertyDialogTest makes a fresh set for each test and finds fields, combo boxes
 * and windows by their layout ids. A dialog's refresh copies the node's values into its fields;
 * apply writes them back, refusing text that fails its checks and showing the stored values again.
 * loggedLines captures what one call logs on one channel. PropertyToolDialogTest starts the
 * machine in the property tool with the canvas edit type, so that a focus event followed by a
 * mouse press opens the dialog matching the edit type.
 */
#include "tests/tools/DialogTestSupport.h"
#include "tests/tools/NullDeviceGui.h"

#include "canvas/CanvasManager.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasNodeImpl.h"
#include "markers/GridMarkerNodeImpl.h"
#include "project/ImageSourceManager.h"
#include "app/App.h"
#include "app/PropertyStore.h"
#include "tools/DialogEntityRegistry.h"
#include "tools/ToolStates.h"
#include "tools/VelmoStateMachine.h"

#include <IGUIButton.h>
#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <IGUISkin.h>
#include <IGUIWindow.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>
#include <dimension2d.h>
#include <line2d.h>
#include <rect.h>
#include <vector2d.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using irr::core::dimension2di;
using irr::core::line2df;
using irr::core::rectf;
using irr::core::vector2df;
using namespace irr::gui;

// Builds the whole user GUI with VELMO_RUN_DIR, when set, as the current folder, so relative paths
// read during build() start there. It then returns to the starting folder and keeps the three
// dialogs the build made.
DialogSet::DialogSet()
{
    const char* runDir = std::getenv("VELMO_RUN_DIR");
    // With a null buffer getcwd allocates the string, which is freed once copied. If it fails, the
    // way back falls back to ".".
    char* cwd = getcwd(nullptr, 0);
    const std::string here = cwd ? cwd : ".";
    std::free(cwd);
    PropertyStore::instance().setString(L"app.path", L".");
    // A folder that cannot be entered only records a failure; the build still runs from the
    // current folder.
    if (runDir && chdir(runDir) != 0)
        ADD_FAILURE() << "cannot enter the run folder " << runDir;
    gui = std::make_unique<MyGuiTool>();
    gui->build();
    if (chdir(here.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << here;
    canvas = gui->canvasDialog();
    point = gui->pointDialog();
    grid = gui->gridDialog();
}

DialogSet::~DialogSet()
{
    gui.reset(); // clears the GUI before the dialogs go
    // The skin outlives the GUI: later tests start from the built-in font.
    IGUIEnvironment* env = App::instance().device()->getGUIEnvironment();
    env->getSkin()->setFont(env->getBuiltInFont());
}

namespace {

// Each test gets its own DialogSet after the base fixture has routed engine events and started
// from an empty GUI. The set is dropped again before that GUI is cleared.
class PropertyDialogTest : public NullDeviceGui {
protected:
    void SetUp() override
    {
        NullDeviceGui::SetUp();
        dialogs_ = std::make_unique<DialogSet>();
        // The canvas, point and grid windows must exist, or the test body is skipped.
        ASSERT_TRUE(find(7300) && find(7400) && find(7500)) << "the layout holds the dialog windows";
    }
    void TearDown() override
    {
        // CanvasManager is shared by all tests and several of them change the edit type, so it is
        // put back to "default" before the next test.
        CanvasManager::instance().setEditType(L"default");
        dialogs_.reset();
        NullDeviceGui::TearDown();
    }

    // The id must name an edit box; the cast does not check the element's type.
    static IGUIEditBox* edit(int id) { return static_cast<IGUIEditBox*>(find(id)); }
    static IGUIComboBox* combo(int id) { return static_cast<IGUIComboBox*>(find(id)); }
    // Searches every descendant of the root, not only its direct children.
    static IGUIElement* find(int id) { return env()->getRootGUIElement()->getElementFromId(id, true); }
    static std::wstring text(int id) { return find(id)->getText(); }
    // Sets the text directly, posting no key events, as if the user had typed it.
    static void type(int id, const wchar_t* text) { find(id)->setText(text); }
    // The combo's item texts in order. Several tests compare these with the node's candidates,
    // plus any leading empty item.
    static std::vector<std::wstring> items(int id)
    {
        std::vector<std::wstring> all;
        for (irr::u32 i = 0; i < combo(id)->getItemCount(); ++i)
            all.emplace_back(combo(id)->getItem(i));
        return all;
    }

    std::unique_ptr<DialogSet> dialogs_;
};

// ---- canvas dialog

struct FakeCanvas {
    // Registers the four hooks the canvas dialog reads on one fake node named "canvas". The size
    // starts at 1024 x 768, so a refused apply can be told apart by that value.
    explicit FakeCanvas(std::vector<std::wstring> candidates, std::wstring source, std::wstring target)
        : node(L"canvas")
        , source(node.value(L"source_image", std::move(source)))
        , target(node.value(L"target_image", std::move(target)))
        , candidates(node.list(L"source_image_candidates", std::move(candidates)))
        , size(node.value(L"canvas_size", dimension2di(1024, 768)))
    {
    }
    // Declared before the hook references, so it is built before they bind to the hooks it
    // creates.
    FakeNode node;
    FakeNode::ValueHook<std::wstring>& source;
    FakeNode::ValueHook<std::wstring>& target;
    FakeNode::ListHook<std::wstring>& candidates;
    FakeNode::ValueHook<dimension2di>& size;
};

TEST_F(PropertyDialogTest, CanvasDialogRefreshShowsTheCanvas)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> candidates;
        const wchar_t* source;
        const wchar_t* target;
        int sourceSelected;
        int targetSelected;
    };
    const Case cases[] = {
        {"both are candidates", {L"A", L"B"}, L"A", L"B", 0, 1},
        {"target not a candidate", {L"A", L"B"}, L"B", L"C", 1, -1},
        {"no candidates", {}, L"A", L"B", -1, -1},
        {"no image yet", {L"A"}, L"", L"", -1, -1},
    };
    for (const Case& c : cases) {
        // A fresh node per case, so its write counts start at zero.
        FakeCanvas canvas(c.candidates, c.source, c.target);
        NamedAccessorAccessor target(canvas.node.hook());
        std::vector<std::wstring> log;
        for (int refresh = 0; refresh < 2; ++refresh) // items never accumulate
            log = loggedLines("default", [&] { dialogs_->canvas->refresh(target); });
        EXPECT_EQ(items(7310), c.candidates) << c.name;
        EXPECT_EQ(items(7311), c.candidates) << c.name;
        // Each item's data is its index in the candidate list.
        for (irr::u32 i = 0; i < c.candidates.size(); ++i)
            EXPECT_EQ(combo(7310)->getItemData(i), i) << c.name;
        // In "target not a candidate" the source B sits at index 1, while the target C is not in
        // the list, so nothing is selected (-1).
        EXPECT_EQ(combo(7310)->getSelected(), c.sourceSelected) << c.name;
        EXPECT_EQ(combo(7311)->getSelected(), c.targetSelected) << c.name;
        EXPECT_EQ(text(7312), L"1024") << c.name;
        EXPECT_EQ(text(7313), L"768") << c.name;
        // Each refresh logs exactly one default-channel line, and that line holds the size.
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_NE(log[0].find(L"canvas_size(1024,768)"), std::wstring::npos) << c.name;
    }
}

// Width and height must be plain positive whole numbers, no side over 65536. The area must fit:
// 65536 x 32767 = 2,147,418,112 is stored, but 32768 x 65536 = 2,147,483,648 = 2^31 is refused,
// one more than the largest 32-bit signed int. Each refusal logs one TOOL line and writes no size.
TEST_F(PropertyDialogTest, CanvasDialogApplyWritesOnlyWhatIsValid)
{
    struct Case {
        const char* name;
        const wchar_t* width;
        const wchar_t* height;
        dimension2di size; // stored afterwards
        int toolLines;
    };
    const Case cases[] = {
        {"a new size", L"800", L"600", {800, 600}, 0},
        {"letters", L"800", L"x", {1024, 768}, 1},
        {"empty", L"", L"600", {1024, 768}, 1},
        {"a fraction", L"800.5", L"600", {1024, 768}, 1},
        {"blank inside", L"8 00", L"600", {1024, 768}, 1},
        {"zero", L"0", L"600", {1024, 768}, 1},
        {"negative", L"800", L"-600", {1024, 768}, 1},
        {"too large", L"70000", L"600", {1024, 768}, 1},
        {"beyond int", L"99999999999", L"600", {1024, 768}, 1},
        {"the largest side", L"65536", L"1", {65536, 1}, 0},
        // The project file's bounds: every size applied can be saved.
        {"the largest area a file holds", L"65536", L"32767", {65536, 32767}, 0},
        {"an area no file holds", L"65536", L"65536", {1024, 768}, 1},
        {"one pixel over that area", L"32768", L"65536", {1024, 768}, 1},
    };
    for (const Case& c : cases) {
        // Source B and target C: after refresh the source combo selects index 1 and the target
        // combo selects nothing, since C is not a candidate.
        FakeCanvas canvas({L"A", L"B"}, L"B", L"C");
        NamedAccessorAccessor target(canvas.node.hook());
        dialogs_->canvas->refresh(target);
        // Index 0 holds A, so the source write can be told apart from the stored B.
        combo(7310)->setSelected(0);
        type(7312, c.width);
        type(7313, c.height);
        const std::vector<std::wstring> tool = loggedLines("TOOL", [&] { dialogs_->canvas->apply(target); });

        EXPECT_EQ(canvas.size.value, c.size) << c.name;
        // A valid size is written exactly once; a refused one is not written at all.
        EXPECT_EQ(canvas.size.writes, c.toolLines ? 0 : 1) << c.name;
        EXPECT_EQ(tool.size(), static_cast<std::size_t>(c.toolLines)) << c.name;
        if (c.toolLines) {
            // On refusal the fields are reset from the stored size, not left with the rejected
            // text.
            EXPECT_EQ(text(7312), L"1024") << c.name << ": the field shows the canvas again";
            EXPECT_EQ(text(7313), L"768") << c.name;
        }
        // The images are written whatever the size.
        EXPECT_EQ(canvas.source.value, L"A") << c.name;
        // The source image is written on every case, including those whose size is refused.
        EXPECT_EQ(canvas.source.writes, 1) << c.name;
        EXPECT_EQ(canvas.target.value, L"C") << c.name << ": no selection writes nothing";
        EXPECT_EQ(canvas.target.writes, 0) << c.name;
    }
}

// ---- point dialog

//! A node serving the control-point and point-marker lists: three points each,
//! the selection [false, true, true].
struct PointNode {
    // Three points in each list with selection [false, true, true], so the first selected point is
    // index 1: origin (3.5, 4) with symbol B, dest (30, 40.25), and marker (9, 10) with symbol Q.
    PointNode()
        : node(L"origin")
        , origin(node.list(L"origin_pixel_list", std::vector<vector2df>{{1, 2}, {3.5f, 4}, {5, 6}}))
        , dest(node.list(L"dest_pixel_list", std::vector<vector2df>{{10, 20}, {30, 40.25f}, {50, 60}}))
        , selection(node.list(L"control_selection_list", std::vector<bool>{false, true, true}))
        , symbols(node.list(L"control_symbol", std::vector<std::wstring>{L"A", L"B", L"A"}))
        , candidates(node.list(L"control_symbol_candidate", std::vector<std::wstring>{L"A", L"B"}))
        , markers(node.list(L"pmarker_pixel_list", std::vector<vector2df>{{7, 8}, {9, 10}, {11, 12}}))
        , markerSelection(node.list(L"pmarker_selection_list", std::vector<bool>{false, true, true}))
        , markerSymbols(node.list(L"pmarker_symbol", std::vector<std::wstring>{L"", L"Q", L""}))
        , markerCandidates(node.list(L"pmarker_symbol_candidate", std::vector<std::wstring>{L"P", L"Q", L"R"}))
    {
    }
    // Declared before the hook references, which bind to hooks it creates.
    FakeNode node;
    FakeNode::ListHook<vector2df>& origin;
    FakeNode::ListHook<vector2df>& dest;
    FakeNode::ListHook<bool>& selection;
    FakeNode::ListHook<std::wstring>& symbols;
    FakeNode::ListHook<std::wstring>& candidates;
    FakeNode::ListHook<vector2df>& markers;
    FakeNode::ListHook<bool>& markerSelection;
    FakeNode::ListHook<std::wstring>& markerSymbols;
    FakeNode::ListHook<std::wstring>& markerCandidates;
};

// Holds references into one PointNode, so a case is valid only while the node it was built from
// lives.
struct PointCase {
    const wchar_t* editType;
    FakeNode::ListHook<vector2df>& pixels;
    FakeNode::ListHook<std::wstring>& symbols;
    const wchar_t* x;
    const wchar_t* y;
    std::vector<std::wstring> items;
    int selected;
};

// The symbol items are an empty item followed by that edit type's candidates. For origin and dest,
// B is at index 2; for pmarker, Q is at index 2 of "", P, Q, R.
std::vector<PointCase> pointCases(PointNode& n)
{
    return {
        {L"origin", n.origin, n.symbols, L"3.5", L"4", {L"", L"A", L"B"}, 2},
        {L"dest", n.dest, n.symbols, L"30", L"40.25", {L"", L"A", L"B"}, 2},
        {L"pmarker", n.markers, n.markerSymbols, L"9", L"10", {L"", L"P", L"Q", L"R"}, 2},
    };
}

TEST_F(PropertyDialogTest, PointDialogShowsAndWritesTheFirstSelectedPointOfTheEditType)
{
    // The loop runs by index so each case is built from its own fresh PointNode; the copied case
    // still refers to that node's hooks.
    for (int c = 0; c < 3; ++c) {
        PointNode node;
        const PointCase pc = pointCases(node)[c];
        // Widens each character of the ASCII edit type name into a narrow string for the failure
        // messages.
        const std::string name(pc.editType, pc.editType + std::wcslen(pc.editType));
        CanvasManager::instance().setEditType(pc.editType);
        NamedAccessorAccessor target(node.node.hook());
        // Copied before apply, so the expected list can keep entries 0 and 2 as they were.
        const std::vector<vector2df> before = pc.pixels.values;

        dialogs_->point->refresh(target);
        EXPECT_EQ(text(7411), pc.x) << name;
        EXPECT_EQ(text(7412), pc.y) << name;
        EXPECT_EQ(items(7410), pc.items) << name;
        EXPECT_EQ(combo(7410)->getSelected(), pc.selected) << name;

        type(7411, L"-12.5");
        // Exponent notation is accepted: "1e3" is stored as 1000.
        type(7412, L"1e3");
        // Index 1 is the first candidate, A for origin and dest and P for pmarker.
        combo(7410)->setSelected(1);
        dialogs_->point->apply(target);
        // Only the first selected point, index 1, changes, and the whole list is written once.
        EXPECT_EQ(pc.pixels.values, (std::vector<vector2df>{before[0], {-12.5f, 1000}, before[2]})) << name;
        EXPECT_EQ(pc.pixels.writes, 1) << name;
        EXPECT_EQ(pc.symbols.values[1], pc.items[1]) << name;
        EXPECT_EQ(pc.symbols.writes, 1) << name;
        // The other edit types' lists are untouched.
        for (FakeNode::ListHook<vector2df>* other : {&node.origin, &node.dest, &node.markers}) {
            if (other != &pc.pixels) {
                EXPECT_EQ(other->writes, 0) << name;
            }
        }
    }
}

// Item 0 is the empty item. A stored symbol that is not a candidate, or that is empty, shows no
// selection, and applying with no selection writes an empty symbol.
TEST_F(PropertyDialogTest, PointDialogSymbolChoices)
{
    struct Case {
        const char* name;
        const wchar_t* stored;
        int shown;     // selected index after refresh
        int chosen;    // index chosen before apply
        const wchar_t* written;
    };
    const Case cases[] = {
        {"unchanged candidate", L"B", 2, 2, L"B"},
        {"the empty item clears the symbol", L"B", 2, 0, L""},
        {"not a candidate: nothing selected, empty written", L"Z", -1, -1, L""},
        {"no symbol yet, a candidate picked", L"", -1, 1, L"A"},
    };
    CanvasManager::instance().setEditType(L"origin");
    for (const Case& c : cases) {
        PointNode node;
        // Index 1 is the first selected point, so its symbol is the one refresh shows.
        node.symbols.values[1] = c.stored;
        NamedAccessorAccessor target(node.node.hook());
        dialogs_->point->refresh(target);
        EXPECT_EQ(combo(7410)->getSelected(), c.shown) << c.name;
        combo(7410)->setSelected(c.chosen);
        dialogs_->point->apply(target);
        // Entries 0 and 2 keep A; only the selected point's symbol changes.
        EXPECT_EQ(node.symbols.values, (std::vector<std::wstring>{L"A", c.written, L"A"})) << c.name;
    }
}

// Each entry is refused as a whole: nothing is written, both fields show the stored point again,
// and one TOOL line is logged. 1e39 is past the float range, while 1e30 fits a float and is still
// refused.
TEST_F(PropertyDialogTest, PointDialogRefusesCoordinatesThatAreNotFiniteOrBeyondTheBound)
{
    struct Case {
        const char* name;
        const wchar_t* x;
        const wchar_t* y;
    };
    const Case cases[] = {
        {"letters", L"abc", L"4"},     {"empty", L"3", L""},         {"nan", L"nan", L"4"},
        {"inf", L"3", L"inf"},         {"-infinity", L"-infinity", L"4"}, {"beyond float", L"1e39", L"4"},
        {"comma", L"3,5", L"4"},       {"trailing text", L"3px", L"4"},
        {"huge but finite", L"1e30", L"4"}, {"just beyond the bound", L"3", L"-1000001"},
    };
    CanvasManager::instance().setEditType(L"origin");
    for (const Case& c : cases) {
        PointNode node;
        NamedAccessorAccessor target(node.node.hook());
        dialogs_->point->refresh(target);
        // A symbol is chosen too, so it would be written if apply got past the coordinates.
        combo(7410)->setSelected(1);
        type(7411, c.x);
        type(7412, c.y);
        const std::vector<std::wstring> tool = loggedLines("TOOL", [&] { dialogs_->point->apply(target); });
        EXPECT_EQ(node.origin.writes, 0) << c.name;
        EXPECT_EQ(node.symbols.writes, 0) << c.name << ": the symbol is not written either";
        EXPECT_EQ(node.origin.values[1], vector2df(3.5f, 4)) << c.name;
        EXPECT_EQ(text(7411), L"3.5") << c.name << ": the field shows the point again";
        EXPECT_EQ(text(7412), L"4") << c.name;
        EXPECT_EQ(tool.size(), 1u) << c.name;
    }
}

// With no point selected, refresh still fills the symbol items and clears their selection, but
// keeps whatever the fields held.
TEST_F(PropertyDialogTest, PointDialogWithoutSelectionKeepsTheFieldsAndWritesNothing)
{
    CanvasManager::instance().setEditType(L"origin");
    PointNode node;
    node.selection.values = {false, false, false};
    NamedAccessorAccessor target(node.node.hook());
    // Typed before refresh, so keeping them shows that refresh left the fields alone.
    type(7411, L"77");
    type(7412, L"88");
    dialogs_->point->refresh(target);
    EXPECT_EQ(text(7411), L"77");
    EXPECT_EQ(text(7412), L"88");
    EXPECT_EQ(items(7410), (std::vector<std::wstring>{L"", L"A", L"B"}));
    EXPECT_EQ(combo(7410)->getSelected(), -1);
    dialogs_->point->apply(target);
    EXPECT_EQ(node.origin.writes + node.symbols.writes, 0);
}

// ---- grid dialog

struct GridNode {
    // The boundary spans 0..200 in x and 0..100 in y. The vertical flags are stored as the
    // orientation list and the selected flags as the selection list.
    GridNode(std::vector<line2df> lines, std::vector<bool> vertical, std::vector<bool> selected)
        : node(L"gmarker")
        , lines(node.list(L"gmarker_lines_pixel", std::move(lines)))
        , selection(node.list(L"gmarker_selections", std::move(selected)))
        , orientation(node.list(L"gmarker_orientations", std::move(vertical)))
        , boundary(node.value(L"gmarker_boundary", rectf(0, 0, 200, 100)))
    {
    }
    FakeNode node;
    FakeNode::ListHook<line2df>& lines;
    FakeNode::ListHook<bool>& selection;
    FakeNode::ListHook<bool>& orientation;
    FakeNode::ValueHook<rectf>& boundary;
};

// Two vertical lines at x 10 and 20 and one horizontal line at y 30, each spanning the boundary.
const line2df v10(10, 0, 10, 100);
const line2df v20(20, 0, 20, 100);
const line2df h30(0, 30, 200, 30);

// The first selected line decides what is shown. A vertical line shows its x and "*" for y and
// enables only x; a horizontal line does the reverse. With none selected, the texts and enabled
// states stay as they were.
TEST_F(PropertyDialogTest, GridDialogRefreshShowsTheFirstSelectedLine)
{
    struct Case {
        const char* name;
        std::vector<bool> selected;
        const wchar_t* x;
        const wchar_t* y;
        bool xEnabled;
    };
    const Case cases[] = {
        {"vertical first", {false, true, true}, L"20", L"*", true},
        {"horizontal first", {false, false, true}, L"*", L"30", false},
        {"none selected: unchanged", {false, false, false}, L"keep x", L"keep y", false},
    };
    CanvasManager::instance().setEditType(L"gmarker");
    for (const Case& c : cases) {
        GridNode grid({v10, v20, h30}, {true, true, false}, c.selected);
        NamedAccessorAccessor target(grid.node.hook());
        type(7511, L"keep x");
        type(7512, L"keep y");
        // The opposite of the vertical case, so that case proves refresh switches both states.
        edit(7511)->setEnabled(false);
        edit(7512)->setEnabled(true);
        dialogs_->grid->refresh(target);
        EXPECT_EQ(text(7511), c.x) << c.name;
        EXPECT_EQ(text(7512), c.y) << c.name;
        EXPECT_EQ(edit(7511)->isEnabled(), c.xEnabled) << c.name;
        EXPECT_EQ(edit(7512)->isEnabled(), !c.xEnabled) << c.name;
    }
}

// Each selected line is handled on its own. A vertical line takes x and a horizontal line takes y,
// with the boundary edges allowed: 200 and 100 are kept, while 200.5 and -1 move nothing and log
// nothing. A value that does not convert fails only its own line, with one logged line. Under
// another edit type nothing moves.
TEST_F(PropertyDialogTest, GridDialogApplyMovesSelectedLinesInsideTheBoundary)
{
    struct Case {
        const char* name;
        const wchar_t* editType;
        std::vector<bool> selected;
        const wchar_t* x;
        const wchar_t* y;
        std::vector<line2df> expected;
        int failedLines; // "FAILED CONVERTING VALUE" lines
    };
    // Line v10 or v20 moved to x 120.
    const line2df v120(120, 0, 120, 100);
    const Case cases[] = {
        {"two vertical lines", L"gmarker", {true, true, false}, L"120", L"*", {v120, v120, h30}, 0},
        {"on the boundary", L"gmarker", {true, false, true}, L"200", L"100",
         {line2df(200, 0, 200, 100), v20, line2df(0, 100, 200, 100)}, 0},
        {"outside the boundary", L"gmarker", {true, false, true}, L"200.5", L"-1", {v10, v20, h30}, 0},
        {"a horizontal line while y shows *", L"gmarker", {true, false, true}, L"15", L"*",
         {line2df(15, 0, 15, 100), v20, h30}, 1},
        {"nan", L"gmarker", {true, false, false}, L"nan", L"*", {v10, v20, h30}, 1},
        {"inf", L"gmarker", {false, false, true}, L"*", L"inf", {v10, v20, h30}, 1},
        {"another edit type", L"canvas", {true, true, true}, L"120", L"50", {v10, v20, h30}, 0},
    };
    for (const Case& c : cases) {
        CanvasManager::instance().setEditType(c.editType);
        GridNode grid({v10, v20, h30}, {true, true, false}, c.selected);
        NamedAccessorAccessor target(grid.node.hook());
        type(7511, c.x);
        type(7512, c.y);
        // Conversion failures are logged on the default channel.
        const std::vector<std::wstring> failed = loggedLines("default", [&] { dialogs_->grid->apply(target); });
        EXPECT_EQ(grid.lines.values, c.expected) << c.name;
        std::size_t failures = 0;
        for (const std::wstring& line : failed)
            failures += line.find(L"FAILED CONVERTING VALUE GridLine index=") != std::wstring::npos;
        EXPECT_EQ(failures, static_cast<std::size_t>(c.failedLines)) << c.name;
    }
}

TEST_F(PropertyDialogTest, GridDialogLogsTheFailingLineAndShowsTheLinesAgain)
{
    CanvasManager::instance().setEditType(L"gmarker");
    GridNode grid({v10, v20, h30}, {true, true, false}, {false, true, true});
    NamedAccessorAccessor target(grid.node.hook());
    type(7511, L"25");
    type(7512, L"*");
    const std::vector<std::wstring> failed = loggedLines("default", [&] { dialogs_->grid->apply(target); });
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find(L"FAILED CONVERTING VALUE GridLine index=2 x=\"25\" y=\"*\""), std::wstring::npos)
        << std::string(failed[0].begin(), failed[0].end());
    EXPECT_EQ(grid.lines.values, (std::vector<line2df>{v10, line2df(25, 0, 25, 100), h30}));
    // The fields show the first selected line again, now at x 25.
    EXPECT_EQ(text(7511), L"25");
    EXPECT_EQ(text(7512), L"*");
}

TEST_F(PropertyDialogTest, GridDialogShowsTheStoredValueAgainAfterARefusal)
{
    struct Case {
        const char* name;
        std::vector<bool> selected;
        const wchar_t* x;
        const wchar_t* y;
        const wchar_t* shownX; // the first selected line's stored x
        const wchar_t* toolLine; // expected on the "TOOL" channel, or null
    };
    const Case cases[] = {
        {"a line that does not convert", {false, true, true}, L"25.0", L"*", L"25",
         L"grid line 2 not moved: \"*\" is not a finite number"},
        {"a value outside the boundary", {false, true, false}, L"500", L"*", L"20", nullptr},
    };
    CanvasManager::instance().setEditType(L"gmarker");
    for (const Case& c : cases) {
        GridNode grid({v10, v20, h30}, {true, true, false}, c.selected);
        NamedAccessorAccessor target(grid.node.hook());
        type(7511, c.x);
        type(7512, c.y);
        const std::vector<std::wstring> tool = loggedLines("TOOL", [&] { dialogs_->grid->apply(target); });
        EXPECT_EQ(text(7511), c.shownX) << c.name;
        EXPECT_EQ(text(7512), L"*") << c.name;
        // A null toolLine leaves the TOOL channel unchecked.
        if (c.toolLine) {
            ASSERT_EQ(tool.size(), 1u) << c.name;
            EXPECT_NE(tool[0].find(c.toolLine), std::wstring::npos) << std::string(tool[0].begin(), tool[0].end());
        }
    }
}

// Moves the lines of a grid marker on a real 200 x 100 canvas. The lines are given in world
// coordinates and checked in pixels under each pixel origin, which both refuse a value past the
// canvas.
TEST_F(PropertyDialogTest, GridDialogMovesTheLinesOfARealCanvasWithinItsPixels)
{
    // The image source manager gets the scene manager before the canvas is created, and loses it
    // again at the end.
    ImageSourceManager::instance().setSceneManager(App::instance().device()->getSceneManager());
    std::shared_ptr<CanvasNode> node = CanvasManager::instance().createCanvas();
    ASSERT_TRUE(node);
    auto* canvas = dynamic_cast<CanvasNodeImpl*>(node.get());
    ASSERT_TRUE(canvas);
    canvas->setPixelSize(dimension2di(200, 100));
    canvas->refresh();
    CanvasManager::instance().setEditType(L"gmarker");
    auto& grid = dynamic_cast<GridMarkerNodeImpl&>(*canvas->getGridMarkerNode());
    NamedAccessorAccessor target(grid.namedAccessHook());

    struct Case {
        const char* name;
        irr::s32 origin;
        std::size_t line; // 4: the cross's vertical line, 5: its horizontal one
        const wchar_t* x;
        const wchar_t* y;
        float expected; // the line's pixel coordinate afterwards
    };
    const Case cases[] = {
        {"x inside", PixelOriginLowerLeft, 4, L"120", L"*", 120},
        {"x on the right edge", PixelOriginLowerLeft, 4, L"200", L"*", 200},
        {"x past the right edge", PixelOriginLowerLeft, 4, L"200.5", L"*", 50},
        {"y inside", PixelOriginLowerLeft, 5, L"*", L"70", 70},
        {"y past the top", PixelOriginLowerLeft, 5, L"*", L"101", 40},
        {"centre origin: x left of the centre", PixelOriginCentre, 4, L"-80", L"*", -80},
        {"centre origin: x past the right edge", PixelOriginCentre, 4, L"120", L"*", -50},
        {"centre origin: y below the centre", PixelOriginCentre, 5, L"*", L"-45", -45},
    };
    for (const Case& c : cases) {
        canvas->setPixelOrigin(c.origin);
        // The frame and a cross through pixel (50, 40) from the lower left.
        const auto at = [&](float x, float y) {
            // With the centre origin the pixel coordinates are shifted by half the size, (100,
            // 50). The cross at (50, 40) from the lower left is then at (-50, -10), which is why
            // refused moves there leave -50.
            return canvas->pixelToWorld(vector2df(x, y) - (c.origin == PixelOriginCentre ? vector2df(100, 50)
                                                                                          : vector2df(0, 0)));
        };
        grid.setLines({{at(0, 100), at(200, 100)}, {at(0, 0), at(200, 0)}, {at(0, 0), at(0, 100)},
                       {at(200, 0), at(200, 100)}, {at(50, 0), at(50, 100)}, {at(0, 40), at(200, 40)}});
        // Only the case's line is marked selected before apply.
        grid.grid().edges[c.line]->selected = 1;
        type(7511, c.x);
        type(7512, c.y);
        dialogs_->grid->apply(target);
        const line2df moved = grid.lineInPixels(c.line);
        // A vertical line is checked by its x and a horizontal one by its y, at both ends.
        const float coordinate = c.line == 4 ? moved.start.X : moved.start.Y;
        EXPECT_NEAR(coordinate, c.expected, 1e-3f) << c.name;
        EXPECT_NEAR(c.line == 4 ? moved.end.X : moved.end.Y, c.expected, 1e-3f) << c.name;
    }
    canvas = nullptr;
    CanvasManager::instance().releaseAll();
    ImageSourceManager::instance().setSceneManager(nullptr);
}

// ---- registry and bridges

TEST_F(PropertyDialogTest, RegistryFindsTheRegisteredDialogsWhileTheyLive)
{
    // Each edit type with a dialog maps to that dialog's id. A name with no dialog gives a null
    // entity, whose proxy answers 0.
    DialogEntityRegistry& registry = DialogEntityRegistry::makeInstance(); // filled by the build

    struct Case {
        const wchar_t* name;
        std::int64_t dialogId; // 0: none
    };
    const Case cases[] = {
        {L"origin", dialogs_->point->dialogId()}, {L"dest", dialogs_->point->dialogId()},
        {L"pmarker", dialogs_->point->dialogId()}, {L"canvas", dialogs_->canvas->dialogId()},
        {L"gmarker", dialogs_->grid->dialogId()},  {L"edge", 0},
        {L"lmarker", 0},                           {L"none", 0},
        {L"default", 0},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<DispatchableParamBase> found = registry.findEntity(c.name);
        // Built from a raw pointer that may be null.
        PropertyToolDialogProxy proxy(found.get());
        EXPECT_EQ(proxy.query_(), c.dialogId) << std::string(c.name, c.name + std::wcslen(c.name));
    }

    // A replacement wins; a destroyed dialog is found no more and its proxy goes silent.
    auto replacement = std::make_shared<CanvasPropertyDialog>();
    registry.registerEntity(L"canvas", replacement);
    EXPECT_EQ(PropertyToolDialogProxy(registry.findEntity(L"canvas").get()).query_(), replacement->dialogId());
    // Bound while the point dialog still lives; after the dialogs are dropped it must answer 0.
    PropertyToolDialogProxy bound(dialogs_->point.get());
    dialogs_.reset();
    replacement.reset();
    // Once the dialogs and the replacement are destroyed, no name finds them any more.
    for (const wchar_t* name : {L"origin", L"canvas", L"gmarker"})
        EXPECT_EQ(registry.findEntity(name), nullptr);
    EXPECT_EQ(bound.query_(), 0);
    bound.show_(); // reaches nothing
}

// ---- the property tool drives the dialog

class PropertyToolDialogTest : public PropertyDialogTest {
protected:
    // The machine is started before any event is posted, the canvas edit type is chosen, and the
    // property tool is entered. TearDown stops the machine before the GUI and dialogs are dropped.
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        machine()->initiate();
        CanvasManager::instance().setEditType(L"canvas");
        post(tev::EvGoPropertyTool());
    }
    void TearDown() override
    {
        machine()->terminate();
        PropertyDialogTest::TearDown();
    }

    static VelmoStateMachine* machine() { return static_cast<VelmoStateMachine*>(VelmoStateMachine::instance()); }
    static void post(const boost::statechart::event_base& event) { machine()->processEvent(event); }
    template <class State>
    static bool in()
    {
        // state_cast to a pointer gives null when the machine is not in that state.
        return machine()->state_cast<const State*>() != nullptr;
    }
    // The canvas dialog's window.
    static bool dialogVisible() { return find(7300)->isVisible(); }

    //! The user presses on the node with the property tool.
    static void open(FakeNode& node)
    {
        // The node's hook and lifeline come with the focus event, then an empty mouse press opens
        // the dialog for the current edit type.
        post(cev::EvFocused(node.hook(), node.lifeline()));
        post(iev::EvMouseDown(irr::SEvent::SMouseInput{}));
    }
};

// Close is 7301, Apply 7302, and Apply and close 7303. Each Apply writes the size once, and
// closing moves the tool to its lost-focus state.
TEST_F(PropertyToolDialogTest, ButtonsApplyOnceAndClose)
{
    struct Case {
        const char* name;
        std::vector<int> buttons;
        int sizeWrites;
        bool visible;
    };
    const Case cases[] = {
        {"Apply", {7302}, 1, true},
        {"Apply twice", {7302, 7302}, 2, true},
        {"Close", {7301}, 0, false},
        {"Apply and close", {7303}, 1, false},
    };
    for (const Case& c : cases) {
        FakeCanvas canvas({L"A"}, L"A", L"A");
        EXPECT_FALSE(dialogVisible()) << c.name;
        open(canvas.node);
        ASSERT_TRUE(in<PropertyToolModalDialogSt>()) << c.name;
        EXPECT_TRUE(dialogVisible()) << c.name;
        EXPECT_EQ(text(7312), L"1024") << c.name;
        type(7312, L"640");
        for (int button : c.buttons)
            click(find(button));
        EXPECT_EQ(canvas.size.writes, c.sizeWrites) << c.name;
        // Applied cases keep the typed width: 640 x 768.
        EXPECT_EQ(canvas.size.value, c.sizeWrites ? dimension2di(640, 768) : dimension2di(1024, 768)) << c.name;
        EXPECT_EQ(dialogVisible(), c.visible) << c.name;
        EXPECT_EQ(in<PropertyToolLostFocusSt>(), !c.visible) << c.name;
        post(tev::EvGoDefaultTool()); // leaving hides without applying
        EXPECT_FALSE(dialogVisible()) << c.name;
        EXPECT_EQ(canvas.size.writes, c.sizeWrites) << c.name;
        // Back in the property tool for the next case.
        post(tev::EvGoPropertyTool());
    }
}

// Apply and Close events carrying another dialog's id must change nothing; the own buttons still
// act.
TEST_F(PropertyToolDialogTest, ButtonEventsReachOnlyTheDialogThatSentThem)
{
    struct Nodes {
        FakeCanvas canvas{{L"A"}, L"A", L"A"};
        PointNode point;
        GridNode grid{{v10, v20, h30}, {true, true, false}, {false, true, false}};
        int writes() const { return canvas.size.writes + point.origin.writes + grid.lines.writes; }
    };
    struct Case {
        const char* name;
        const wchar_t* editType;
        int window; // its buttons: + 1 Close, + 2 Apply
        int field;
        const wchar_t* typed;
        // Picks, from a Nodes value, the node that opens this case's dialog.
        FakeNode& (*node)(Nodes&);
    };
    const Case cases[] = {
        {"canvas", L"canvas", 7300, 7312, L"640", [](Nodes& n) -> FakeNode& { return n.canvas.node; }},
        {"point", L"origin", 7400, 7411, L"-12.5", [](Nodes& n) -> FakeNode& { return n.point.node; }},
        {"grid", L"gmarker", 7500, 7511, L"50", [](Nodes& n) -> FakeNode& { return n.grid.node; }},
    };
    // The ids the other dialogs' events carry.
    const std::int64_t ids[] = {dialogs_->canvas->dialogId(), dialogs_->point->dialogId(), dialogs_->grid->dialogId()};
    for (int own = 0; own < 3; ++own) {
        const Case& c = cases[own];
        Nodes nodes;
        // Chooses the edit type whose dialog the press opens.
        post(tev::EvSelectTargetType(c.editType));
        open(c.node(nodes));
        ASSERT_TRUE(in<PropertyToolModalDialogSt>()) << c.name;
        ASSERT_TRUE(find(c.window)->isVisible()) << c.name;
        type(c.field, c.typed);
        for (int other = 0; other < 3; ++other) {
            if (other != own) {
                post(tev::EvDialogApply(ids[other]));
                post(tev::EvDialogClose(ids[other]));
            }
        }
        EXPECT_EQ(nodes.writes(), 0) << c.name << ": another dialog's Apply wrote";
        EXPECT_TRUE(find(c.window)->isVisible()) << c.name << ": another dialog's Close hid it";

        // Apply, then Close, of the dialog that is open.
        click(find(c.window + 2));
        EXPECT_EQ(nodes.writes(), 1) << c.name << ": its own Apply";
        click(find(c.window + 1));
        EXPECT_FALSE(find(c.window)->isVisible()) << c.name << ": its own Close";
        EXPECT_TRUE(in<PropertyToolLostFocusSt>()) << c.name;
        // Leaving and re-entering the tool starts the next case from the focused state.
        post(tev::EvGoDefaultTool());
        post(tev::EvGoPropertyTool());
    }
}

// Once its node is gone, the next focus loss or Apply closes the dialog, logs one TOOL line and
// leaves the tool in its lost-focus state.
TEST_F(PropertyToolDialogTest, ADestroyedNodeClosesItsDialog)
{
    struct Case {
        const char* name;
        void (*after)();
    };
    const Case cases[] = {
        {"the next frame's focus loss", [] { post(cev::EvLostFocus()); }},
        {"Apply", [] { click(find(7302)); }},
    };
    for (const Case& c : cases) {
        auto canvas = std::make_unique<FakeCanvas>(std::vector<std::wstring>{L"A"}, L"A", L"A");
        open(canvas->node);
        ASSERT_TRUE(dialogVisible()) << c.name;
        canvas.reset(); // New or Open from the menu
        // The follow-up step runs with the TOOL channel captured.
        const std::vector<std::wstring> tool = loggedLines("TOOL", c.after);
        EXPECT_FALSE(dialogVisible()) << c.name;
        EXPECT_TRUE(in<PropertyToolLostFocusSt>()) << c.name;
        EXPECT_EQ(tool.size(), 1u) << c.name;
    }
}

// Edit types with no dialog leave the tool focused and log one TOOL line naming the edit type.
TEST_F(PropertyToolDialogTest, AnEditTypeWithoutDialogDoesNotOpenOne)
{
    for (const wchar_t* editType : {L"edge", L"lmarker"}) {
        post(tev::EvSelectTargetType(editType));
        // A node named after the edit type, as the focus event carries it.
        FakeNode node(editType);
        const std::vector<std::wstring> tool = loggedLines("TOOL", [&] { open(node); });
        EXPECT_TRUE(in<PropertyToolFocusedSt>());
        ASSERT_EQ(tool.size(), 1u);
        EXPECT_NE(tool[0].find(editType), std::wstring::npos);
    }
}

TEST_F(PropertyToolDialogTest, ResizesARealCanvasAndClosesWhenItIsReleased)
{
    ImageSourceManager::instance().setSceneManager(App::instance().device()->getSceneManager());
    std::shared_ptr<CanvasNode> node = CanvasManager::instance().createCanvas();
    ASSERT_TRUE(node);
    auto* canvas = dynamic_cast<CanvasNodeImpl*>(node.get());
    ASSERT_TRUE(canvas);
    canvas->setPixelSize(dimension2di(100, 80));
    canvas->refresh();

    // The real canvas's hook and lifeline open the canvas dialog with its 100 x 80 size.
    post(cev::EvFocused(&canvas->namedAccessHook(), canvas->lifeline()));
    post(iev::EvMouseDown(irr::SEvent::SMouseInput{}));
    ASSERT_TRUE(dialogVisible());
    EXPECT_EQ(text(7312), L"100");
    EXPECT_EQ(text(7313), L"80");
    type(7312, L"300");
    // Apply and close writes 300 x 80 and hides the window.
    click(find(7303));
    EXPECT_EQ(canvas->pixelSize(), dimension2di(300, 80));
    EXPECT_FALSE(dialogVisible());

    // Open again, then New or Open releases every canvas.
    post(cev::EvFocused(&canvas->namedAccessHook(), canvas->lifeline()));
    post(iev::EvMouseDown(irr::SEvent::SMouseInput{}));
    ASSERT_TRUE(dialogVisible());
    // The raw pointer is not used once every canvas is released.
    canvas = nullptr;
    CanvasManager::instance().releaseAll();
    // Taken before the last shared pointer goes, so expiry shows nothing else kept the canvas
    // alive.
    const std::weak_ptr<CanvasNode> gone = node;
    node.reset();
    ASSERT_TRUE(gone.expired()) << "the canvas is destroyed";
    // The focus loss after the canvas is destroyed is what closes the dialog.
    post(cev::EvLostFocus());
    EXPECT_FALSE(dialogVisible());
    EXPECT_TRUE(in<PropertyToolLostFocusSt>());
    ImageSourceManager::instance().setSceneManager(nullptr);
}

} // namespace
