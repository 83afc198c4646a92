// The main window built from the real layout and runtime-data zip of the run
// folder, on the null driver; GUI events travel the program's own route.

#include "tools/MyGuiTool.h"
#include "app/LogChannel.h"
#include "app/PropertyStore.h"
#include "app/TextConversion.h"

#include "canvas/CanvasManager.h"
#include "canvas/CanvasNodeImpl.h"
#include "jotter/Jotter.h"
#include "markers/CameraManager.h"
#include "project/ImageSourceManager.h"
#include "tests/jotter/LogCaptureSupport.h"
#include "tests/tools/NullDeviceGui.h"
#include "tools/AppStateBase.h"
#include "tools/ContextMenuAdaptor.h"
#include "project/SymbolRegistry.h"
#include "tools/ImageListBox.h"
#include "tools/ListBoxAdaptor.h"
#include "tools/ToolbarPanels.h"
#include "tools/InputManager.h"
#include "tools/MenuSystem.h"
#include "tools/RadioButtonsAdaptor.h"
#include "tools/ToolEvents.h"

#include <IGUIButton.h>
#include <IGUIContextMenu.h>
#include <IGUIEditBox.h>
#include <IGUIFont.h>
#include <IGUIListBox.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = boost::filesystem;

// Stands in for the tool state machine: keeps the names of what was posted.
struct PostedEvents : AppStateBase {
    // Names of the posted events. A target-type choice carries its name after type:, so a release
    // reads type:none.
    std::vector<std::string> posted;
    void processEvent(const boost::statechart::event_base& event) override
    {
        // The name is narrowed one element at a time; the tables compare it with plain names such
        // as dest.
        if (auto* e = dynamic_cast<const tev::EvSelectTargetType*>(&event))
            posted.push_back("type:" + std::string(e->name.begin(), e->name.end()));
        else if (dynamic_cast<const tev::EvGoMoveTool*>(&event))
            posted.push_back("move");
        else if (dynamic_cast<const tev::EvGoSpawnTool*>(&event))
            posted.push_back("spawn");
        else if (dynamic_cast<const tev::EvGoPropertyTool*>(&event))
            posted.push_back("property");
        else if (dynamic_cast<const tev::EvGoDefaultTool*>(&event))
            posted.push_back("default");
        else if (dynamic_cast<const tev::EvGoCamMaya*>(&event))
            posted.push_back("cam:maya");
        else if (dynamic_cast<const tev::EvGoCamFixed*>(&event))
            posted.push_back("cam:fixed");
        else
            posted.push_back("other");
    }
    void initiate() override {}
    void terminate() override {}
    std::string names() const
    {
        std::string all;
        for (const std::string& name : posted)
            all += (all.empty() ? "" : " ") + name;
        return all;
    }
};

class MyGuiToolTest : public NullDeviceGui {
protected:
    // Fails and stops when the run-folder variable is unset, because the layout, the font and the
    // zip all come from that folder.
    void SetUp() override
    {
        NullDeviceGui::SetUp();
        const char* run = std::getenv("VELMO_RUN_DIR");
        ASSERT_TRUE(run) << "VELMO_RUN_DIR not set";
        runDir_ = run;
        // The zip is mounted relative to the working directory, the rest from "app.path".
        fs::current_path(runDir_);
        PropertyStore::instance().setString(L"app.path", runDir_.wstring());
    }
    void TearDown() override
    {
        // The routed pointer is dropped before the fixture's own. The screen is then put back to
        // the 1280 by 1024 size other tests expect, since LogPanePlaceAndLineLimit resizes it, and
        // the working directory is restored last.
        currentGuiTool().reset();
        tool_.reset();
        driver()->OnResize(irr::core::dimension2du(1280, 1024));
        NullDeviceGui::TearDown();
        fs::current_path(testDir_);
    }

    static irr::video::IVideoDriver* driver() { return App::instance().device()->getVideoDriver(); }

    //! Builds the main window and routes GUI events to it.
    MyGuiTool& build()
    {
        // Built on this fixture's machine, so every tool event it posts lands in machine_.
        tool_ = std::make_shared<MyGuiTool>(&machine_);
        tool_->build();
        // The tool stays alive while either this pointer or currentGuiTool() holds it, so tests
        // that build more than once reset both.
        currentGuiTool() = tool_;
        return *tool_;
    }

    template <class Element>
    static Element* element(int id)
    {
        // Searches the whole tree under the root. A missing id and an element of another type both
        // give null, so a caller's ASSERT catches either.
        return dynamic_cast<Element*>(env()->getRootGUIElement()->getElementFromId(id, true));
    }

    static bool route(const irr::SEvent::SGUIEvent& gui)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent = gui;
        // Sends the event down the application's event signal, the route the engine's own events
        // take, and returns its combined result, which a test reads as the event being absorbed.
        return App::instance().eventSignal()(event);
    }

    static irr::gui::IGUIContextMenu* menuBar()
    {
        // Returns the first direct child of the root that is a menu, or null when the build made
        // none.
        for (irr::gui::IGUIElement* child : env()->getRootGUIElement()->getChildren())
            if (child->getType() == irr::gui::EGUIET_MENU)
                return static_cast<irr::gui::IGUIContextMenu*>(child);
        return nullptr;
    }

    static void choose(const std::vector<std::wstring>& path) { chooseMenuItem(path); }

    PostedEvents machine_;
    std::shared_ptr<MyGuiTool> tool_;
    fs::path runDir_;
    // Captured when the fixture is constructed, before SetUp changes the working directory, so
    // TearDown can return there.
    const fs::path testDir_ = fs::current_path();
};

} // namespace

// Commands and submenus draw from one run of ids, and each submenu takes the next id before its
// own items. The gaps in the command ids, such as 6000, 6005 and 6014, are therefore exactly the
// submenu ids. Twenty commands and nine submenus fill 6000 to 6028 with nothing skipped. The nine
// submenus include nested ones beside the six bar titles.
TEST_F(MyGuiToolTest, MenuCommandAndSubmenuIds)
{
    const MyGuiTool& tool = build();
    const std::map<int, std::wstring> commands = {
        {6001, L"プロジェクト.新規"}, {6002, L"プロジェクト.読込"}, {6003, L"プロジェクト.保存"},
        {6004, L"プロジェクト.別名で保存"}, {6006, L"シンボル.読込"}, {6007, L"シンボル.保存"},
        {6008, L"シンボル.リセット"}, {6010, L"画像.読込"}, {6011, L"画像.リセット"},
        {6013, L"表示.グリッド"}, {6015, L"表示.デバッグ.ログ"}, {6016, L"表示.デバッグ.メッシュ"},
        {6018, L"表示.デバッグ.カメラ.デバッグ"}, {6019, L"表示.デバッグ.カメラ.デフォルト"},
        {6021, L"カンバス.追加"}, {6022, L"カンバス.順序"}, {6024, L"カンバス.原点.画中央"},
        {6025, L"カンバス.原点.画左下"}, {6027, L"レポート.エクスポート"}, {6028, L"レポート.キャプチャ"},
    };
    EXPECT_EQ(tool.menu()->paths(), commands);

    std::vector<int> submenuIds;
    for (const auto& adaptor : tool.menu()->adaptors()) {
        ASSERT_TRUE(adaptor->element());
        submenuIds.push_back(adaptor->element()->getID());
    }
    EXPECT_EQ(submenuIds, (std::vector<int>{6000, 6005, 6009, 6012, 6014, 6017, 6020, 6023, 6026}));

    irr::gui::IGUIContextMenu* bar = menuBar();
    ASSERT_TRUE(bar);
    std::vector<std::wstring> titles;
    for (irr::u32 i = 0; i < bar->getItemCount(); ++i)
        titles.push_back(bar->getItemText(i));
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"プロジェクト", L"シンボル", L"画像", L"表示", L"カンバス", L"レポート"}));
}

TEST_F(MyGuiToolTest, ChosenMenuItemsAct)
{
    build();
    PropertyStore& settings = PropertyStore::instance();
    int gridChanges = 0;
    // The scoped connection drops the counter's lambda when the test ends, so later writes to the
    // grid setting never reach this stack frame.
    boost::signals2::scoped_connection watch =
        settings.connect(L"visibility.grid", [&](const std::wstring&) { ++gridChanges; });

    choose({L"表示", L"グリッド"});
    EXPECT_TRUE(settings.getBool(L"visibility.grid"));
    choose({L"表示", L"グリッド"});
    EXPECT_FALSE(settings.getBool(L"visibility.grid"));
    // Two toggles give exactly two change notifications.
    EXPECT_EQ(gridChanges, 2);

    choose({L"表示", L"デバッグ", L"カメラ", L"デバッグ"});
    choose({L"表示", L"デバッグ", L"カメラ", L"デフォルト"});
    EXPECT_EQ(machine_.names(), "cam:maya cam:fixed");

    const std::size_t canvases = CanvasManager::instance().canvasCount();
    choose({L"カンバス", L"追加"});
    EXPECT_EQ(CanvasManager::instance().canvasCount(), canvases + 1);
    // Released so the canvas added here does not carry into later tests.
    CanvasManager::instance().releaseAll();

    // The log item is compared against the capture state it started from, not an assumed off,
    // because the Jotter singleton outlives each test.
    const bool capturing = qox::Jotter::Instance()->isCapturing();
    choose({L"表示", L"デバッグ", L"ログ"});
    EXPECT_NE(qox::Jotter::Instance()->isCapturing(), capturing);
    EXPECT_NE(tool_->logPane()->isVisible(), capturing);
    choose({L"表示", L"デバッグ", L"ログ"});
    EXPECT_EQ(qox::Jotter::Instance()->isCapturing(), capturing);
}

// Each step sets its precondition, chooses the item and checks its effect. The first add, with
// edit type pmarker, makes one 100 by 100 pixel canvas with a non-zero edit mask, and the second
// add copies that mask. The order item moves the first canvas to index 1. The two origin items set
// every canvas's pixelOrigin to 1 and then 0. The symbol reset empties the registry, and the mesh
// and grid items turn their settings from false to true.
TEST_F(MyGuiToolTest, MenuCommandsByTheirEffect)
{
    build();
    CanvasManager& canvases = CanvasManager::instance();
    // Released first, so indexes 0 and 1 are the canvases this test adds.
    canvases.releaseAll();
    const auto impl = [&](irr::s32 index) { return dynamic_cast<CanvasNodeImpl*>(canvases.canvasAt(index)); };
    const auto origins = [&] {
        std::vector<irr::s32> all;
        canvases.forEachCanvas([&](CanvasNode* c) { all.push_back(dynamic_cast<CanvasNodeImpl*>(c)->pixelOrigin()); });
        return all;
    };
    CanvasNode* first = nullptr;
    struct Step {
        std::vector<std::wstring> path;
        std::function<void()> before;
        std::function<bool()> effect;
    };
    const Step steps[] = {
        {{L"カンバス", L"追加"}, [&] { canvases.setEditType(L"pmarker"); },
         [&] {
             // Remembered here for the order step, which checks that this canvas moved to index 1.
             first = canvases.canvasAt(0);
             return canvases.canvasCount() == 1 && impl(0)->pixelSize() == irr::core::dimension2di(100, 100) &&
                    impl(0)->editMask() != 0;
         }},
        {{L"カンバス", L"追加"}, [] {},
         [&] { return canvases.canvasCount() == 2 && impl(1)->editMask() == impl(0)->editMask(); }},
        {{L"カンバス", L"順序"}, [] {}, [&] { return canvases.canvasAt(1) == first && canvases.canvasAt(0) != first; }},
        {{L"カンバス", L"原点", L"画中央"}, [] {}, [&] { return origins() == std::vector<irr::s32>{1, 1}; }},
        {{L"カンバス", L"原点", L"画左下"}, [] {}, [&] { return origins() == std::vector<irr::s32>{0, 0}; }},
        {{L"シンボル", L"リセット"}, [] { SymbolRegistry::instance().addName(L"unused"); },
         [] { return SymbolRegistry::instance().names().empty(); }},
        {{L"表示", L"デバッグ", L"メッシュ"}, [] { PropertyStore::instance().setBool(L"visibility.mesh", false); },
         [] { return PropertyStore::instance().getBool(L"visibility.mesh"); }},
        {{L"表示", L"グリッド"}, [] { PropertyStore::instance().setBool(L"visibility.grid", false); },
         [] { return PropertyStore::instance().getBool(L"visibility.grid"); }},
    };
    for (const Step& s : steps) {
        s.before();
        choose(s.path);
        std::string name;
        for (const std::wstring& segment : s.path)
            name += wideToNarrow(segment) + " ";
        EXPECT_TRUE(s.effect()) << name;
    }
    // Puts the edit type back and releases the canvases, so later tests start with none of these.
    canvases.setEditType(L"default");
    canvases.releaseAll();
}

// With a screen 1280 wide, the pane spans x 640 to 1280 and ends at the screen's bottom. At height
// 1023 its top stays at 512 and only the bottom moves. Both sizes keep the line limit at 35 and
// the pane hidden.
TEST_F(MyGuiToolTest, LogPanePlaceAndLineLimit)
{
    struct Case {
        irr::u32 height;
        irr::core::recti pane;
        int limit;
    };
    const Case cases[] = {
        {1024, irr::core::recti(640, 512, 1280, 1024), 35},
        {1023, irr::core::recti(640, 512, 1280, 1023), 35},
    };
    for (const Case& c : cases) {
        // Resized before build, since each row's pane takes its place from the screen size at the
        // time of building.
        driver()->OnResize(irr::core::dimension2du(1280, c.height));
        const MyGuiTool& tool = build();
        ASSERT_TRUE(tool.logPane()) << c.height;
        EXPECT_EQ(tool.logPane()->getAbsolutePosition(), c.pane) << c.height;
        EXPECT_EQ(tool.logLimit(), c.limit) << c.height;
        EXPECT_FALSE(tool.logPane()->isVisible()) << c.height;
        // Both pointers are reset so the next row's build starts without this row's window.
        currentGuiTool().reset();
        tool_.reset();
    }
}

// Two calls give two distinct MyGuiTool objects. The first has no log pane, and neither call has
// added any element to the root before build() runs.
TEST_F(MyGuiToolTest, TheFactoryGivesAnUnbuiltMainWindowBuilder)
{
    const std::size_t elements = env()->getRootGUIElement()->getChildren().size();
    std::unique_ptr<UserGuiTool> first(createUserGuiTool());
    std::unique_ptr<UserGuiTool> second(createUserGuiTool());
    ASSERT_TRUE(dynamic_cast<MyGuiTool*>(first.get()));
    EXPECT_NE(first.get(), second.get());
    EXPECT_FALSE(static_cast<MyGuiTool*>(first.get())->logPane());
    EXPECT_EQ(env()->getRootGUIElement()->getChildren().size(), elements) << "nothing built yet";
}

// The caption is the program name alone for an empty path, or for a path with no file name after
// its last separator. Otherwise it is the name, a spaced dash and the file name, spaces kept and
// folders dropped.
TEST(WindowCaption, NamesVelmoAndTheProjectFile)
{
    struct Case {
        const wchar_t* projectPath;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {L"", L"Velmo"},
        {L"/home/u/maps/town map.xml", L"Velmo - town map.xml"},
        {L"example.xml", L"Velmo - example.xml"},
        {L"/home/u/", L"Velmo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowCaption(c.projectPath), c.caption) << std::string(c.projectPath, c.projectPath + std::wcslen(c.projectPath));
}

TEST_F(MyGuiToolTest, LogPaneShowsTheHeaderAndTheLastLines)
{
    MyGuiTool& tool = build();
    qox::Jotter* jotter = qox::Jotter::Instance();
    tool.toggleLogPane();
    ASSERT_TRUE(jotter->isCapturing());
    while (!jotter->frontLine().empty())
        jotter->popLine();

    tool.update(); // nothing captured: the text stays
    EXPECT_STREQ(tool.logPane()->getText(), L"");

    for (int i = 0; i < 36; ++i)
        *jotter->stream() << "line " << i << "\n";
    // One update per captured line, so every line has had a frame to reach the pane.
    for (int i = 0; i < 36; ++i)
        tool.update();
    std::wstring expected = L"== DEBUG LOG == \n";
    for (int i = 1; i < 36; ++i)
        expected += L"line " + std::to_wstring(i) + L"\n";
    EXPECT_EQ(std::wstring(tool.logPane()->getText()), expected);

    tool.update(); // nothing more captured
    EXPECT_EQ(std::wstring(tool.logPane()->getText()), expected);
    tool.toggleLogPane();
    EXPECT_FALSE(jotter->isCapturing());
}

TEST_F(MyGuiToolTest, AFailedFileActionBringsTheLogPaneUpToItsLine)
{
    MyGuiTool& tool = build();
    qox::Jotter* jotter = qox::Jotter::Instance();
    irr::gui::IGUIStaticText* pane = tool.logPane();
    ASSERT_FALSE(pane->isVisible());
    ASSERT_FALSE(jotter->isCapturing());
    // A folder unique to this process. The target path sits in a subfolder that is never created,
    // so saving there fails.
    const fs::path dir = fs::temp_directory_path() / ("velmo-failure-pane-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path missing = dir / "no-such-folder" / "p.xml";
    // Three copies of the missing path, one for each save-as choice below, written to the file the
    // path-picker variable names.
    std::ofstream(dir / "answers") << missing.string() << '\n' << missing.string() << '\n' << missing.string() << '\n';
    ::setenv("VELMO_PATHPICKER_SCRIPT", (dir / "answers").c_str(), 1);
    const std::wstring failure = L"RES SAVE FAILED: \"" + missing.wstring() + L"\": no such folder";
    // Drops one trailing newline, then takes the text after the last newline. With no newline
    // left, rfind gives npos, and npos plus one wraps to 0, so the whole text is returned.
    const auto lastLine = [pane] {
        std::wstring text = pane->getText();
        if (!text.empty() && text.back() == L'\n')
            text.pop_back();
        return text.substr(text.rfind(L'\n') + 1);
    };
    // A suffix match, so the check holds whatever the line carries before the failure text.
    const auto endsWithFailure = [&] {
        const std::wstring last = lastLine();
        return last.size() >= failure.size() && last.compare(last.size() - failure.size(), failure.size(), failure) == 0;
    };

    // Hidden, the pane comes up with the failure as its last line; the log
    // goes on to standard output.
    choose({L"プロジェクト", L"別名で保存"});
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(endsWithFailure()) << wideToNarrow(lastLine());
    EXPECT_FALSE(jotter->isCapturing());

    // Closed, it stays closed over harmless lines and comes back at the next failure.
    choose({L"表示", L"デバッグ", L"ログ"});
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(jotter->isCapturing());
    // A line with no failure in it, after which update() must not reopen the pane.
    VELMO_LOG("RES", "a harmless line");
    tool.update();
    EXPECT_FALSE(pane->isVisible());
    choose({L"プロジェクト", L"別名で保存"});
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(endsWithFailure()) << wideToNarrow(lastLine());

    // Taking the log, the pane shows the failure at once, past the lines
    // still waiting for their frames (more than the prompt's own catching up).
    choose({L"表示", L"デバッグ", L"ログ"});
    // Closing and then reopening turns capture on with the pane shown.
    choose({L"表示", L"デバッグ", L"ログ"});
    ASSERT_TRUE(pane->isVisible());
    ASSERT_TRUE(jotter->isCapturing());
    for (int i = 0; i < 200; ++i)
        VELMO_LOG("RES", "waiting line " << i);
    choose({L"プロジェクト", L"別名で保存"});
    EXPECT_TRUE(endsWithFailure()) << wideToNarrow(lastLine());
    EXPECT_TRUE(jotter->frontLine().empty()) << "shown, not left waiting";
    EXPECT_TRUE(jotter->isCapturing());

    // Lines that wrap push the oldest out: the last failure stays in the pane.
    std::string words;
    // Sixty words make each failure wrap, and forty of them overflow the pane many times over.
    for (int i = 0; i < 60; ++i)
        words += "word ";
    for (int i = 0; i < 40; ++i)
        VELMO_LOG_FAILURE("RES", "REPORT FAILED: " << words << "line " << i);
    EXPECT_LE(pane->getTextHeight(), pane->getRelativePosition().getHeight());
    EXPECT_NE(std::wstring(pane->getText()).find(L"word line 39\n"), std::wstring::npos);

    choose({L"表示", L"デバッグ", L"ログ"});
    EXPECT_FALSE(jotter->isCapturing());
    ::unsetenv("VELMO_PATHPICKER_SCRIPT");
    fs::remove_all(dir);
}

// Build sets the mesh and grid settings to false even when they start true. It places the toolbar
// at 0,18 and reports one viewport, from the toolbar's right edge to the screen's 1280 by 1024
// corner, together with one camera refresh.
TEST_F(MyGuiToolTest, BuildResetsTheDebugSettingsAndPlacesTheView)
{
    PropertyStore::instance().setBool(L"visibility.mesh", true);
    PropertyStore::instance().setBool(L"visibility.grid", true);
    std::vector<irr::core::recti> views;
    int refreshes = 0;
    const std::shared_ptr<CameraManager> cameras = App::instance().cameraManager();
    // Collects every viewport reported during the build; the scoped connections end with the test.
    boost::signals2::scoped_connection viewport =
        cameras->viewportChanged_.connect([&](const irr::core::recti& r) { views.push_back(r); });
    boost::signals2::scoped_connection refresh = cameras->refresh_.connect([&] { ++refreshes; });

    build();
    EXPECT_FALSE(PropertyStore::instance().getBool(L"visibility.mesh"));
    EXPECT_FALSE(PropertyStore::instance().getBool(L"visibility.grid"));
    auto* toolbar = element<irr::gui::IGUIWindow>(5005);
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->getAbsolutePosition().UpperLeftCorner, irr::core::vector2di(0, 18));
    const irr::s32 right = toolbar->getAbsolutePosition().LowerRightCorner.X;
    // Only a lower bound on the width: the exact right edge comes from the layout and is reused
    // for the expected viewport.
    EXPECT_GT(right, 100);
    EXPECT_EQ(views, (std::vector<irr::core::recti>{irr::core::recti(right, 18, 1280, 1024)}));
    EXPECT_EQ(refreshes, 1);
    // The GUI font replaced the built-in one.
    EXPECT_NE(env()->getSkin()->getFont(), env()->getBuiltInFont());
}

// An empty folder serves as both app.path and the working directory, so the build finds no layout,
// font or zip. It still yields the twenty menu commands, no target buttons and a view starting at
// 0,18.
TEST_F(MyGuiToolTest, MissingRuntimeDataLeavesAWorkingWindow)
{
    // The percent signs are replaced with random characters, so separate runs get separate
    // folders.
    const fs::path empty = fs::temp_directory_path() / fs::unique_path("velmo-empty-%%%%");
    fs::create_directories(empty);
    PropertyStore::instance().setString(L"app.path", empty.wstring());
    fs::current_path(empty);
    std::vector<irr::core::recti> views;
    boost::signals2::scoped_connection viewport = App::instance().cameraManager()->viewportChanged_.connect(
        [&](const irr::core::recti& r) { views.push_back(r); });

    env()->getSkin()->setFont(env()->getBuiltInFont()); // an earlier build may have left its font

    const MyGuiTool& tool = build();
    EXPECT_EQ(env()->getSkin()->getFont(), env()->getBuiltInFont()) << "no font file: the built-in font stays";
    EXPECT_EQ(views, (std::vector<irr::core::recti>{irr::core::recti(0, 18, 1280, 1024)}))
        << "no toolbar window: the view starts at the left below the menu";
    EXPECT_EQ(tool.menu()->paths().size(), 20u);
    EXPECT_TRUE(tool.targetButtons()->buttons().empty());
    // Events for the absent toolbar change nothing and nothing breaks.
    tool_->onToolbarClosed(nullptr);
    tool_->update();
    // Moves back to the run folder before the empty one is removed, so the working directory is
    // not inside the folder being deleted.
    fs::current_path(runDir_);
    fs::remove_all(empty);
}

TEST_F(MyGuiToolTest, ALayoutWithoutToolbarAndNoFontLeavesAPlacedWindow)
{
    // The run folder's layout without its first top-level element, the toolbar
    // window (the layout is UTF-16 LE with a byte-order mark); no font file.
    const fs::path folder = fs::temp_directory_path() / fs::unique_path("velmo-no-toolbar-%%%%");
    fs::create_directories(folder / "guilayout");
    // Read as raw bytes, so no conversion alters the UTF-16 text on the way in.
    std::ifstream in((runDir_ / "guilayout/GuiLayout.xml").string(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 2u);
    std::u16string text;
    // Starts after the two-byte byte-order mark and joins each little-endian pair into one code
    // unit; a lone trailing byte is left out.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    // A top-level element begins a new line indented by one tab. The first match is the toolbar,
    // and the second marks where the toolbar ends.
    const std::u16string topLevel = u"\n\t<element";
    const std::size_t toolbar = text.find(topLevel);
    const std::size_t next = text.find(topLevel, toolbar + 1);
    ASSERT_NE(next, std::u16string::npos);
    // Guards the cut: the removed span must hold the toolbar's id, or the test would drop some
    // other element.
    ASSERT_NE(text.substr(toolbar, next - toolbar).find(u"\"5005\""), std::u16string::npos);
    text.erase(toolbar, next - toolbar);
    std::ofstream out((folder / "guilayout/GuiLayout.xml").string(), std::ios::binary);
    // Writes the byte-order mark back unchanged, then each code unit low byte first, mirroring the
    // read.
    out << bytes.substr(0, 2);
    for (char16_t c : text)
        out << static_cast<char>(c & 0xff) << static_cast<char>(c >> 8);
    out.close();
    PropertyStore::instance().setString(L"app.path", folder.wstring());
    env()->getSkin()->setFont(env()->getBuiltInFont()); // an earlier build may have left its font

    // Exactly one RES line is logged during the build, the font failure; the missing toolbar adds
    // no line.
    const std::vector<std::wstring> res = loggedLines("RES", [this] { build(); });
    ASSERT_EQ(res.size(), 1u);
    EXPECT_NE(res[0].find(L"GUI font not created"), std::wstring::npos);
    EXPECT_FALSE(element<irr::gui::IGUIWindow>(5005));
    // The three windows still come from the layout, each moved to 0,18 and hidden.
    for (int id : {7300, 7400, 7500}) {
        auto* dialog = element<irr::gui::IGUIWindow>(id);
        ASSERT_TRUE(dialog) << id;
        EXPECT_EQ(dialog->getAbsolutePosition().UpperLeftCorner, irr::core::vector2di(0, 18)) << id;
        EXPECT_FALSE(dialog->isVisible()) << id;
    }
    fs::remove_all(folder);
}

// The list box shows the registry's names in the registry's own order, which sorts them. Mill,
// Bridge and Centre appear as Bridge, Centre, Mill, and a later Anchor goes first. Pruning empties
// both.
TEST_F(MyGuiToolTest, SymbolListFollowsTheRegistryInItsOrder)
{
    build();
    auto* box = element<irr::gui::IGUIListBox>(451);
    ASSERT_TRUE(box);
    const auto items = [box] {
        std::vector<std::wstring> all;
        for (irr::u32 i = 0; i < box->getItemCount(); ++i)
            all.emplace_back(box->getListItem(i));
        return all;
    };
    // A panel whose list box is missing refills quietly beside the real one.
    LocationLabelTool bare;
    bare.setList(std::make_shared<ListBoxAdaptor>(45100));
    SymbolRegistry& registry = SymbolRegistry::instance();

    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::wstring> shown;
    };
    const Step steps[] = {
        {"no names", [&] { registry.prune(); }, {}},
        {"names in the registry's order", [&] { for (const wchar_t* n : {L"Mill", L"Bridge", L"Centre"}) registry.addName(n); },
         {L"Bridge", L"Centre", L"Mill"}},
        {"one more", [&] { registry.addName(L"Anchor"); }, {L"Anchor", L"Bridge", L"Centre", L"Mill"}},
        {"reset to no names", [&] { registry.prune(); }, {}},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(items(), s.shown) << s.name;
        // Also compared with registry.names(), so the shown order is tied to the registry's order
        // rather than to a fixed list.
        EXPECT_EQ(items(), registry.names()) << s.name;
    }
}

TEST_F(MyGuiToolTest, ToolbarWindowBlocksToolInput)
{
    build();
    auto* toolbar = element<irr::gui::IGUIWindow>(5005);
    auto* button = element<irr::gui::IGUIButton>(500);
    ASSERT_TRUE(toolbar && button);
    InputManager& input = *InputManager::instance();
    // The singleton may still be blocked from an earlier test, so this test starts unblocked.
    input.unblock();

    // Straight from the view onto a button, never over the window's own area.
    route(guiEvent(irr::gui::EGET_ELEMENT_HOVERED, button, button));
    EXPECT_TRUE(input.blocked) << "entering a toolbar button first";
    route(guiEvent(irr::gui::EGET_ELEMENT_LEFT, button));
    EXPECT_FALSE(input.blocked);

    route(guiEvent(irr::gui::EGET_ELEMENT_HOVERED, toolbar, toolbar));
    EXPECT_TRUE(input.blocked) << "entering the window";
    route(guiEvent(irr::gui::EGET_ELEMENT_LEFT, toolbar));
    EXPECT_FALSE(input.blocked);

    EXPECT_TRUE(route(guiEvent(irr::gui::EGET_ELEMENT_CLOSED, toolbar))) << "a close is absorbed";
    EXPECT_FALSE(toolbar->isVisible());
}

// Traced for the first row: 500 posts type:dest. Clicking 501 first posts type:none for the
// released 500, then type:origin, and clicking 501 again releases it and posts type:none. Moving
// from one tool button to another posts default before the new tool. A second press of a pressed
// tool button posts only default. The display-mode buttons post nothing.
TEST_F(MyGuiToolTest, ButtonGroupsPostInOrder)
{
    struct Case {
        const char* name;
        std::vector<int> clicks;
        const char* posted;
    };
    const Case cases[] = {
        {"dest, then origin, then origin again", {500, 501, 501}, "type:dest type:none type:origin type:none"},
        {"canvas", {505}, "type:canvas"},
        {"move, then property", {904, 907}, "move default property"},
        {"spawn twice", {905, 905}, "spawn default"},
        {"display modes post nothing", {313, 314, 314}, ""},
    };
    for (const Case& c : cases) {
        // A fresh build per row, so no button starts pressed from an earlier row.
        build();
        // Cleared so that only the clicks are compared, not anything posted while building.
        machine_.posted.clear();
        for (int id : c.clicks) {
            auto* button = element<irr::gui::IGUIButton>(id);
            ASSERT_TRUE(button) << c.name << ": button " << id;
            click(button);
        }
        EXPECT_EQ(machine_.names(), c.posted) << c.name;
        currentGuiTool().reset();
        tool_.reset();
    }
}

TEST_F(MyGuiToolTest, ButtonsWearTheirIcons)
{
    build();
    for (int id : {500, 501, 502, 900, 901, 902, 505, 904, 905, 907, 313, 314, 315}) {
        auto* button = element<irr::gui::IGUIButton>(id);
        ASSERT_TRUE(button) << id;
        EXPECT_TRUE(button->isPushButton()) << id;
        EXPECT_TRUE(button->isAlphaChannelUsed()) << id;
        EXPECT_STREQ(button->getText(), L"") << id;
        EXPECT_STRNE(button->getToolTipText().c_str(), L"") << id;
    }
    // Textures come from the zip: the driver knows them by their archive names.
    for (const char* name : {"icons/simple/page_layout_32x32_hl.png", "icons/simple/round_delete_32x32.png",
                             "icons/simple/target_pin_hl_32x32.png"})
        EXPECT_TRUE(driver()->findTexture(name)) << name;
}

namespace {

// An image source whose only data is names; every other override does nothing or returns empty, so
// pathOf gives an empty path and the tooltip reads path="".
struct FakeImages : ImageSourceManager {
    std::vector<std::wstring> names;
    void removeUnused() override {}
    void setProjectRoot(const std::wstring&) override {}
    const std::vector<std::wstring>& imageNames() const override { return names; }
    std::wstring pathOf(const std::wstring&) const override { return L""; }
    std::shared_ptr<TextureProxy> loadImage(const std::wstring&, const std::wstring&) override { return {}; }
    std::shared_ptr<TextureProxy> find(const std::wstring&) const override { return {}; }
    void setSceneManager(irr::scene::ISceneManager*) override {}
    void releaseDevice() override {}
    std::shared_ptr<TextureProxy> keepMissing(const std::wstring&, const std::wstring&) override { return {}; }
    void holdMissing(const std::vector<std::shared_ptr<TextureProxy>>&) override {}
    std::vector<std::shared_ptr<TextureProxy>> missingImages() const override { return {}; }
    void removeLoadedAfter(std::size_t) override {}
};

} // namespace

TEST_F(MyGuiToolTest, ImageListFollowsTheRegistryAndShowsTooltips)
{
    const MyGuiTool& tool = build();
    auto* list = element<irr::gui::IGUIListBox>(600);
    auto* tip = element<irr::gui::IGUIStaticText>(601);
    ASSERT_TRUE(list && tip);

    FakeImages images;
    images.names = {L"c.png", L"a.png", L"b.png"};
    // Fires the registry's change signal with the fake as the source. The list refills in the
    // fake's order, c, a, b, without sorting.
    ImageSourceManager::instance().changed_(&images);
    ASSERT_EQ(list->getItemCount(), 3u);
    for (irr::u32 i = 0; i < 3; ++i)
        EXPECT_EQ(std::wstring(list->getListItem(i)), images.names[i]) << i;

    const irr::core::recti box = list->getAbsolutePosition();
    struct Case {
        irr::s32 selected;
        bool shown;
        irr::s32 top;
        const wchar_t* text;
    };
    // The tooltip sits at the list's right edge, with its top following the selected row. Row 0
    // puts the top one pixel above the list's top, and row 2 puts it thirty-four pixels below.
    // Selection -1 hides the tooltip. Its size is the text's size plus 10 in width and 4 in
    // height.
    const Case cases[] = {
        {0, true, box.UpperLeftCorner.Y - 1, L"\"c.png\" path=\"\""},
        {2, true, box.UpperLeftCorner.Y + 34, L"\"b.png\" path=\"\""},
        {-1, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        list->setSelected(c.selected);
        route(guiEvent(irr::gui::EGET_LISTBOX_CHANGED, list, list));
        EXPECT_EQ(tip->isVisible(), c.shown) << c.selected;
        if (!c.shown)
            continue;
        EXPECT_STREQ(tip->getText(), c.text) << c.selected;
        const irr::core::recti at = tip->getAbsolutePosition();
        EXPECT_EQ(at.UpperLeftCorner, irr::core::vector2di(box.LowerRightCorner.X, c.top)) << c.selected;
        EXPECT_EQ(at.getWidth(), static_cast<irr::s32>(tip->getTextWidth()) + 10) << c.selected;
        EXPECT_EQ(at.getHeight(), static_cast<irr::s32>(tip->getTextHeight()) + 4) << c.selected;
    }
    list->setSelected(1);
    route(guiEvent(irr::gui::EGET_LISTBOX_CHANGED, list, list));
    route(guiEvent(irr::gui::EGET_ELEMENT_LEFT, list));
    EXPECT_FALSE(tip->isVisible()) << "leaving the list hides the tooltip";

    // A smaller set shrinks the list to match.
    images.names = {L"a.png"};
    ImageSourceManager::instance().changed_(&images);
    EXPECT_EQ(list->getItemCount(), 1u);

    // The registry's signal does not keep the panel once the window is gone.
    const std::weak_ptr<ImageListBox> panel = tool.imageList();
    currentGuiTool().reset();
    tool_.reset();
    EXPECT_TRUE(panel.expired());
    ImageSourceManager::instance().changed_(&images); // reaches nothing
}

// showing() reads, for each canvas, the last plane whose fade is Showing, or -1 if none is. Button
// 314 sets mode 1 on every canvas. After the canvases are set to 2 by hand, pressing the
// still-pressed 314 leaves them at 2, and 313 sets 0.
TEST_F(MyGuiToolTest, DisplayModeButtonsSetEveryCanvas)
{
    build();
    CanvasManager& canvases = CanvasManager::instance();
    // Both canvases are held here and let go at the end through made.clear() and releaseAll().
    std::vector<std::shared_ptr<CanvasNode>> made{canvases.createCanvas(), canvases.createCanvas()};
    ASSERT_TRUE(made[0] && made[1]);
    const auto showing = [&](const char* step) {
        std::string modes;
        canvases.forEachCanvas([&](CanvasNode* canvas) {
            auto& impl = dynamic_cast<CanvasNodeImpl&>(*canvas);
            int mode = -1;
            for (int plane = 0; plane < 3; ++plane)
                if (impl.fade(static_cast<CanvasNodeImpl::Plane>(plane)).state == PlaneFade::Showing)
                    mode = plane;
            modes += std::to_string(mode);
        });
        return modes + " after " + step;
    };
    click(element<irr::gui::IGUIButton>(314));
    EXPECT_EQ(showing("314"), "11 after 314");
    canvases.forEachCanvas([](CanvasNode* canvas) { canvas->setDisplayMode(2); });
    click(element<irr::gui::IGUIButton>(314));
    EXPECT_EQ(showing("314 again"), "22 after 314 again") << "pressing the pressed button changes nothing";
    EXPECT_TRUE(element<irr::gui::IGUIButton>(314)->isPressed());
    click(element<irr::gui::IGUIButton>(313));
    EXPECT_EQ(showing("313"), "00 after 313");
    made.clear();
    canvases.releaseAll();
}

// Every number field of the three dialogs takes at most 32 characters,
// however many are typed.
TEST_F(MyGuiToolTest, DialogFieldsTakeNoEndlessText)
{
    build();
    for (const int id : {7312, 7313, 7411, 7412, 7511, 7512}) {
        irr::gui::IGUIEditBox* field = element<irr::gui::IGUIEditBox>(id);
        ASSERT_TRUE(field) << id;
        field->setText(L"");
        // A hundred key presses, far past the limit, each sent straight to the field's OnEvent
        // rather than through the device.
        for (int i = 0; i < 100; ++i) {
            irr::SEvent key{};
            key.EventType = irr::EET_KEY_INPUT_EVENT;
            key.KeyInput.Char = L'7';
            key.KeyInput.Key = irr::KEY_KEY_7;
            key.KeyInput.PressedDown = true;
            field->OnEvent(key);
        }
        EXPECT_EQ(std::wstring(field->getText()), std::wstring(32, L'7')) << "field " << id;
    }
}
