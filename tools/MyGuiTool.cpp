/*
 * Builds and drives the editor GUI. It loads the layout and the font, makes the skin opaque, and
 * wraps layout elements in adaptors: the toolbar window, two button groups, the image list and
 * three property dialogs. It also builds the menu bar and a debug log pane. Button and menu
 * choices become state machine events or direct calls on singletons. buildGui's order matters,
 * because the dialogs and the camera viewport are placed from the toolbar window's rectangle.
 * Connections to outside signals go into outsideConnections_, which the destructor clears first.
 * Each update() call takes at most one log line.
 */
#include "tools/MyGuiTool.h"

#include "app/App.h"
#include "app/FailureNotice.h"
#include "app/LogChannel.h"
#include "app/PropertyStore.h"
#include "app/TextConversion.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"
#include "glyphkit/FontCreation.h"
#include "jotter/Jotter.h"
#include "markers/CameraManager.h"
#include "platform/Utf8.h"
#include "project/ImageSourceManager.h"
#include "project/ResourceManager.h"
#include "project/SymbolRegistry.h"
#include "tools/CanvasPropertyDialog.h"
#include "tools/ComboBoxAdaptor.h"
#include "tools/DialogEntityRegistry.h"
#include "tools/EditBoxAdaptor.h"
#include "tools/GridPropertyDialog.h"
#include "tools/ImageListBox.h"
#include "tools/InputManager.h"
#include "tools/ListBoxAdaptor.h"
#include "tools/MenuSystem.h"
#include "tools/PointPropertyDialog.h"
#include "tools/RadioButtonsAdaptor.h"
#include "tools/StaticTextAdaptor.h"
#include "tools/ToolDialogAdaptor.h"
#include "tools/ToolEvents.h"
#include "tools/ToolbarPanels.h"
#include "tools/VelmoStateMachine.h"
#include "tools/WindowAdaptor.h"

#include <IFileSystem.h>
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Height of the menu bar: the toolbar window and the 3-D view start below it.
constexpr irr::s32 kMenuBarHeight = 18;

// Joins the start directory and the relative path with '/', then narrows the result with
// wideToNarrow.
std::string runFilePath(const std::wstring& startDirectory, const wchar_t* relative)
{
    return wideToNarrow(startDirectory + L"/" + relative);
}

} // namespace

// Worked example: a 1280x720 screen gives the rectangle (640,360)-(1280,720), a 640-pixel-wide
// pane over the lower half at the right. It allows 360/13 - 4 = 27 - 4 = 23 lines.
LogPaneLayout logPaneLayout(irr::u32 width, irr::u32 height)
{
    const irr::s32 w = static_cast<irr::s32>(width);
    const irr::s32 h = static_cast<irr::s32>(height);
    // A 13-pixel line over the pane's height, less 4 lines.
    return {irr::core::recti(w - 640, h - h / 2, w, h), (h / 2) / 13 - 4};
}

// Made with no machine, so its events go to VelmoStateMachine::instance().
UserGuiTool* createUserGuiTool() { return new MyGuiTool(); }

// Takes the text after the last '/'. Example: "dir/site.vp" gives "Velmo - site.vp". An empty
// path, or one ending in '/', gives plain "Velmo".
std::wstring windowCaption(const std::wstring& projectPath)
{
    const std::wstring::size_type slash = projectPath.find_last_of(L'/');
    const std::wstring name = slash == std::wstring::npos ? projectPath : projectPath.substr(slash + 1);
    return name.empty() ? L"Velmo" : L"Velmo - " + name;
}

MyGuiTool::MyGuiTool(AppStateBase* machine) : machine_(machine) {}

// The fallback machine is looked up per event rather than stored at construction.
void MyGuiTool::post(const boost::statechart::event_base& event) const
{
    (machine_ ? machine_ : VelmoStateMachine::instance())->processEvent(event);
}

MyGuiTool::~MyGuiTool()
{
    // Dropping outside connections first stops singleton signals from calling into this tool while
    // it is being torn down.
    outsideConnections_.clear();
    // Forgetting the blocker also clears the blocked flag.
    InputManager::instance()->watchBlockingWindow(nullptr);
    if (irr::IrrlichtDevice* device = App::instance().device())
        device->getSceneManager()->getGUIEnvironment()->clear();
    // The members (adaptors, panels, menus) go after the elements they wrapped.
}

void MyGuiTool::build()
{
    buildGui();
    registerDialogs();
}

void MyGuiTool::update() { updateLogPane(); }

void MyGuiTool::buildGui()
{
    PropertyStore& settings = PropertyStore::instance();
    const std::wstring startDirectory = settings.getString(L"app.path");
    // The mesh and grid display settings are switched off on every build; menu commands toggle
    // them later.
    settings.setBool(L"visibility.mesh", false);
    settings.setBool(L"visibility.grid", false);

    irr::IrrlichtDevice* device = App::instance().device();
    if (!device)
        return;
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::gui::IGUIEnvironment* env = scene->getGUIEnvironment();
    const irr::core::dimension2du screen = scene->getVideoDriver()->getScreenSize();

    // Missing runtime data is not reported here: the elements it lacks leave their adaptors inert.
    device->getFileSystem()->addFileArchive("./RuntimeData/RuntimeData_3JUL2011.zip", true, false,
                                            irr::io::EFAT_ZIP);
    // The layout file lies under the app.path setting. The elements it creates are found later by
    // id when the adaptors are built.
    env->loadGUI(runFilePath(startDirectory, L"guilayout/GuiLayout.xml").c_str(), nullptr);

    FontCreationParam font;
    font.pixelSize = 13;
    font.useEmbeddedBitmaps = false;
    font.engine = scene;
    font.path = runFilePath(startDirectory, L"fonts/ipag.otf");
    font_ = CreateFreeTypeFont(font);
    // When the font cannot be created, the skin keeps its current font and a RES log line names
    // the path that was tried.
    if (font_) {
        env->getSkin()->setFont(font_, irr::gui::EGDF_DEFAULT);
        font_->drop(); // the skin holds it now
    } else {
        VELMO_LOG("RES", "GUI font not created, the built-in font stays: " << font.path);
    }

    // The default skin's colours are partly transparent: opaque menus and
    // windows stay readable over the view and over each other.
    irr::gui::IGUISkin* skin = env->getSkin();
    // Only each colour's alpha is changed, for every default colour of the skin.
    for (int colour = 0; colour < irr::gui::EGDC_COUNT; ++colour) {
        irr::video::SColor opaque = skin->getColor(static_cast<irr::gui::EGUI_DEFAULT_COLOR>(colour));
        opaque.setAlpha(255);
        skin->setColor(static_cast<irr::gui::EGUI_DEFAULT_COLOR>(colour), opaque);
    }

    // The toolbar window is built before the dialogs and the view, since both take their position
    // from toolbarRectangle.
    buildCaption();
    buildToolbarWindow();
    buildButtonGroups();
    buildLogPane(screen.Width, screen.Height);

    // The label tool receives its own adaptor for list box 451.
    labelTool_ = std::make_shared<LocationLabelTool>();
    labelTool_->setList(std::make_shared<ListBoxAdaptor>(451));
    layerTool_ = std::make_shared<LayerTool>();

    buildImageList();
    buildMenu();

    // Dialogs take the toolbar's relative top-right corner. The view takes the absolute one and
    // runs to the screen's lower-right corner. Example: a toolbar at (0,18)-(200,418) places the
    // dialogs at (200,18) and makes the view (200,18)-(width,height).
    const irr::core::recti toolbar = toolbarRectangle(false);
    buildDialogs(irr::core::vector2di(toolbar.LowerRightCorner.X, toolbar.UpperLeftCorner.Y));

    const irr::core::recti toolbarOnScreen = toolbarRectangle(true);
    const irr::core::recti view(toolbarOnScreen.LowerRightCorner.X, toolbarOnScreen.UpperLeftCorner.Y,
                                static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height));
    // A null camera manager skips the viewport update; otherwise viewportChanged_ fires before
    // refresh_.
    if (const std::shared_ptr<CameraManager> cameras = App::instance().cameraManager()) {
        cameras->viewportChanged_(view);
        cameras->refresh_();
    }
}

void MyGuiTool::buildCaption()
{
    // The key is read when the signal fires. getString throwing ptree_error means no project yet,
    // and the empty path then gives the caption "Velmo".
    const auto retitle = [](const std::wstring& key) {
        irr::IrrlichtDevice* device = App::instance().device();
        if (!device)
            return;
        std::wstring path;
        try {
            path = PropertyStore::instance().getString(key);
        } catch (const boost::property_tree::ptree_error&) {
            // not set yet: no project
        }
        device->setWindowCaption(windowCaption(path).c_str());
    };
    // Connected first so that later changes retitle the window; the call that follows sets the
    // caption for the current value.
    outsideConnections_.add(PropertyStore::instance().connect(L"project.path", retitle));
    retitle(L"project.path");
}

void MyGuiTool::buildToolbarWindow()
{
    toolbarWindow_ = std::make_shared<WindowAdaptor>(5005);
    // The slot only hides the window, so the toolbar can be shown again instead of being removed.
    toolbarWindow_->closed_.connect([this](irr::gui::IGUIWindow* window) { onToolbarClosed(window); });
    irr::gui::IGUIWindow* window = toolbarWindow_->element();
    if (window) {
        const irr::core::recti at = window->getRelativePosition();
        // Moves the window just below the menu bar, keeping its size. Example: a 200x400 window
        // becomes (0,18)-(200,418).
        window->setRelativePosition(
            irr::core::recti(0, kMenuBarHeight, at.getWidth(), at.getHeight() + kMenuBarHeight));
    }
    // Known from now on, so that entering one of its buttons straight from
    // the view blocks tool input as entering the window itself does.
    InputManager::instance()->watchBlockingWindow(window);
    // Hovering or leaving the window itself blocks or unblocks tool input through the free slot
    // functions.
    toolbarWindow_->hovered_.connect(&blockInput);
    toolbarWindow_->left_.connect(&unblockInput);
}

irr::core::recti MyGuiTool::toolbarRectangle(bool absolute) const
{
    irr::gui::IGUIWindow* window = toolbarWindow_ ? toolbarWindow_->element() : nullptr;
    // Without a window this returns an empty rectangle at the menu bar's lower-left, so dialogs go
    // to (0,18) and the view starts at x 0.
    if (!window)
        return irr::core::recti(0, kMenuBarHeight, 0, kMenuBarHeight);
    return absolute ? window->getAbsolutePosition() : window->getRelativePosition();
}

void MyGuiTool::buildButtonGroups()
{
    // The handlers turn a pressed button into its event; a release posts the matching "none" or
    // default-tool event.
    targetButtons_ = std::make_shared<RadioButtonsAdaptor>(std::vector<int>{500, 501, 502, 900, 901, 902, 505}, false);
    targetButtons_->pressed_.connect([this](irr::gui::IGUIButton* button) { onSelectTarget(button); });
    targetButtons_->released_.connect([this](irr::gui::IGUIButton* button) { onDeselectTarget(button); });
    setGroupIcons(*targetButtons_, editTypeButtons);

    toolButtons_ = std::make_shared<RadioButtonsAdaptor>(std::vector<int>{904, 905, 907}, false);
    toolButtons_->pressed_.connect([this](irr::gui::IGUIButton* button) { onSelectTool(button); });
    toolButtons_->released_.connect([this](irr::gui::IGUIButton* button) { onDeselectTool(button); });
    setGroupIcons(*toolButtons_, ::toolButtons);
}

void MyGuiTool::buildLogPane(irr::u32 width, irr::u32 height)
{
    const LogPaneLayout layout = logPaneLayout(width, height);
    // logLimit_ caps how many lines keepLogLines keeps.
    logLimit_ = layout.lineLimit;
    // Reached only from buildGui after its device check, so the device is not checked again here.
    irr::gui::IGUIEnvironment* env = App::instance().device()->getSceneManager()->getGUIEnvironment();
    // The pane is created with no border, word wrap on and no background fill, then adjusted
    // below. It starts hidden.
    logPane_ = env->addStaticText(L"", layout.rectangle, false, true, nullptr, -1, false);
    // The background is half-transparent white and the text opaque black, with a border; wrapping
    // lets long lines take several rows.
    logPane_->setBackgroundColor(irr::video::SColor(0x80ffffff));
    logPane_->setDrawBackground(true);
    logPane_->setOverrideColor(irr::video::SColor(0xff000000));
    logPane_->setWordWrap(true);
    logPane_->setDrawBorder(true);
    logPane_->setVisible(false);
    outsideConnections_.add(
        FailureNotice::instance().logged_.connect([this](const std::string& line) { showFailure(line); }));
}

void MyGuiTool::buildImageList()
{
    irr::gui::IGUIEnvironment* env = App::instance().device()->getSceneManager()->getGUIEnvironment();
    // The tooltip is a child of the GUI root with id 601: bordered, not wrapped, background
    // filled. Its zero rectangle stays until showTooltip sizes it.
    irr::gui::IGUIStaticText* tooltip =
        env->addStaticText(L"", irr::core::recti(0, 0, 0, 0), true, false, env->getRootGUIElement(), 601, true);
    imageList_ = std::make_shared<ImageListBox>(std::make_shared<ListBoxAdaptor>(600),
                                                std::make_shared<StaticTextAdaptor>(tooltip));
    imageList_->connectHooks();
    // The panel is ours: the registry's connection ends when we go.
    const std::weak_ptr<ImageListBox> panel = imageList_;
    outsideConnections_.add(ImageSourceManager::instance().changed_.connect(
        [panel](const ImageSourceManager* manager) {
            if (const std::shared_ptr<ImageListBox> list = panel.lock())
                list->refill(manager);
        }));
}

void MyGuiTool::buildMenu()
{
    // Wraps a ResourceManager member function in an action that calls it on
    // ResourceManager::instance() at the time the item is chosen.
    const auto resource = [](void (ResourceManager::*operation)()) {
        return [operation] { (ResourceManager::instance().*operation)(); };
    };
    // Array order becomes each command's order, so the bar lists its submenus in the order they
    // first appear here.
    const std::pair<const wchar_t*, MenuSystem::Action> commands[] = {
        {L"プロジェクト.新規", resource(&ResourceManager::newProject)},
        {L"プロジェクト.読込", resource(&ResourceManager::openProject)},
        {L"プロジェクト.保存", resource(&ResourceManager::saveProject)},
        {L"プロジェクト.別名で保存", resource(&ResourceManager::saveProjectAs)},
        {L"シンボル.読込", resource(&ResourceManager::openSymbolList)},
        {L"シンボル.保存", resource(&ResourceManager::saveSymbolList)},
        {L"シンボル.リセット", [] { SymbolRegistry::instance().prune(); }},
        {L"画像.読込", resource(&ResourceManager::openImage)},
        {L"画像.リセット", resource(&ResourceManager::resetImages)},
        {L"表示.グリッド", [this] { toggleSetting(L"visibility.grid"); }},
        {L"表示.デバッグ.ログ", [this] { toggleLogPane(); }},
        {L"表示.デバッグ.メッシュ", [this] { toggleSetting(L"visibility.mesh"); }},
        {L"表示.デバッグ.カメラ.デバッグ", [this] { post(tev::EvGoCamMaya()); }},
        {L"表示.デバッグ.カメラ.デフォルト", [this] { post(tev::EvGoCamFixed()); }},
        {L"カンバス.追加", [this] { addCanvas(); }},
        {L"カンバス.順序", [this] { rotateCanvases(); }},
        {L"カンバス.原点.画中央", [this] { setPixelOrigin(1); }},
        {L"カンバス.原点.画左下", [this] { setPixelOrigin(0); }},
        {L"レポート.エクスポート", resource(&ResourceManager::exportReport)},
        {L"レポート.キャプチャ", resource(&ResourceManager::captureImage)},
    };
    menu_ = std::make_shared<MenuSystem>();
    int order = 0;
    // order counts up from 0 with the array index.
    for (const auto& [path, action] : commands)
        menu_->addCommand(path, action, order++);
    menu_->buildMenu();
}

namespace {

//! Moves the dialog's window to `at`, keeping its size; a missing window stays.
void placeDialog(const std::shared_ptr<ToolDialogAdaptor>& adaptor, const irr::core::vector2di& at)
{
    // A dialog whose layout lacks its window keeps whatever position it has.
    if (irr::gui::IGUIWindow* window = adaptor->window()) {
        const irr::core::recti now = window->getRelativePosition();
        window->setRelativePosition(irr::core::recti(at, now.getSize()));
    }
}

} // namespace

// Each dialog's adaptor fields are all set before its bindGui call. All three windows are placed
// at the same point.
void MyGuiTool::buildDialogs(const irr::core::vector2di& at)
{
    canvasDialog_ = std::make_shared<CanvasPropertyDialog>();
    canvasDialog_->sourceCombo_ = std::make_shared<ComboBoxAdaptor>(7310);
    canvasDialog_->targetCombo_ = std::make_shared<ComboBoxAdaptor>(7311);
    canvasDialog_->widthEdit_ = std::make_shared<EditBoxAdaptor>(7312);
    canvasDialog_->heightEdit_ = std::make_shared<EditBoxAdaptor>(7313);
    canvasDialog_->window_ = std::make_shared<ToolDialogAdaptor>(7300, 7301, 7302, 7303);
    canvasDialog_->bindGui();
    placeDialog(canvasDialog_->window_, at);

    pointDialog_ = std::make_shared<PointPropertyDialog>();
    pointDialog_->xEdit_ = std::make_shared<EditBoxAdaptor>(7411);
    pointDialog_->yEdit_ = std::make_shared<EditBoxAdaptor>(7412);
    pointDialog_->symbolCombo_ = std::make_shared<ComboBoxAdaptor>(7410);
    pointDialog_->window_ = std::make_shared<ToolDialogAdaptor>(7400, 7401, 7402, 7403);
    pointDialog_->bindGui();
    placeDialog(pointDialog_->window_, at);

    gridDialog_ = std::make_shared<GridPropertyDialog>();
    gridDialog_->xEdit_ = std::make_shared<EditBoxAdaptor>(7511);
    gridDialog_->yEdit_ = std::make_shared<EditBoxAdaptor>(7512);
    gridDialog_->window_ = std::make_shared<ToolDialogAdaptor>(7500, 7501, 7502, 7503);
    gridDialog_->bindGui();
    placeDialog(gridDialog_->window_, at);
}

void MyGuiTool::registerDialogs()
{
    // makeInstance gives the registry used for every registration below.
    DialogEntityRegistry& registry = DialogEntityRegistry::makeInstance();
    if (pointDialog_) {
        // One point dialog serves three entity kinds.
        registry.registerEntity(L"origin", pointDialog_);
        registry.registerEntity(L"dest", pointDialog_);
        registry.registerEntity(L"pmarker", pointDialog_);
    }
    if (canvasDialog_)
        registry.registerEntity(L"canvas", canvasDialog_);
    if (gridDialog_)
        registry.registerEntity(L"gmarker", gridDialog_);
}

void MyGuiTool::updateLogPane()
{
    // While hidden, the pane consumes no jotter lines, so they wait in the jotter.
    if (!logPane_ || !logPane_->isVisible())
        return;
    qox::Jotter* jotter = qox::Jotter::Instance();
    const std::wstring line = jotter->frontLine();
    if (!line.empty()) {
        keepLogLines(line);
        showLogLines();
    }
    // The front line is popped even when empty, so each call consumes at most one line.
    jotter->popLine();
}

void MyGuiTool::showFailure(const std::string& line)
{
    if (!logPane_)
        return;
    qox::Jotter* jotter = qox::Jotter::Instance();
    // With the pane visible and capturing on, the queued jotter lines are drained and the failure
    // text is not added. Otherwise the pane is shown, without turning capturing on, and the
    // failure text is added.
    if (logPane_->isVisible() && jotter->isCapturing()) {
        for (std::wstring captured = jotter->frontLine(); !captured.empty(); captured = jotter->frontLine()) {
            keepLogLines(captured);
            jotter->popLine();
        }
    } else {
        logPane_->setVisible(true);
        keepLogLines(platform::utf8ToWide(line));
    }
    showLogLines();
}

void MyGuiTool::keepLogLines(const std::wstring& text)
{
    // Splits on newlines and skips empty pieces. Example: "a\n\nb\n" keeps "a" and "b".
    std::wstring::size_type start = 0;
    while (start < text.size()) {
        const std::wstring::size_type end = std::min(text.find(L'\n', start), text.size());
        if (end > start)
            logLines_.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // A negative limit counts as 0, which keeps no lines.
    while (logLines_.size() > static_cast<std::size_t>(std::max(logLimit_, 0)))
        logLines_.pop_front();
}

void MyGuiTool::showLogLines()
{
    // Long lines wrap: the oldest go until the last one fits in the pane.
    const irr::s32 room = logPane_->getRelativePosition().getHeight();
    // Rebuilds the whole text after each drop, since only the pane can measure the wrapped height.
    for (;;) {
        logText_ = L"== DEBUG LOG == \n";
        for (const std::wstring& shown : logLines_)
            logText_ += shown + L"\n";
        logPane_->setText(logText_.c_str());
        // A single remaining line is kept even when it alone overflows the pane.
        if (logLines_.size() <= 1 || logPane_->getTextHeight() <= room)
            break;
        logLines_.pop_front();
    }
    logText_.clear();
}

void MyGuiTool::onToolbarClosed(irr::gui::IGUIWindow*)
{
    if (irr::gui::IGUIWindow* window = toolbarWindow_ ? toolbarWindow_->element() : nullptr)
        window->setVisible(false);
}

void MyGuiTool::onSelectTarget(irr::gui::IGUIButton* button)
{
    // A button id that editTypeOfButton does not know yields null, and then nothing is posted.
    if (const wchar_t* type = button ? editTypeOfButton(button->getID()) : nullptr)
        post(tev::EvSelectTargetType(type));
}

// The release of any target button posts the "none" type.
void MyGuiTool::onDeselectTarget(irr::gui::IGUIButton*) { post(tev::EvSelectTargetType(L"none")); }

void MyGuiTool::onSelectTool(irr::gui::IGUIButton* button)
{
    // A null button maps to -1 and posts nothing, as do ids outside the three tool buttons.
    switch (button ? button->getID() : -1) {
    case 904:
        post(tev::EvGoMoveTool());
        return;
    case 905:
        post(tev::EvGoSpawnTool());
        return;
    case 907:
        post(tev::EvGoPropertyTool());
        return;
    default:
        return;
    }
}

void MyGuiTool::onDeselectTool(irr::gui::IGUIButton*) { post(tev::EvGoDefaultTool()); }

void MyGuiTool::toggleSetting(const std::wstring& key)
{
    PropertyStore& settings = PropertyStore::instance();
    // Reads the current value and writes back its negation.
    settings.setBool(key, !settings.getBool(key));
}

void MyGuiTool::toggleLogPane()
{
    qox::Jotter* jotter = qox::Jotter::Instance();
    // A pane a failure brought up is shown without taking the log: it hides too.
    const bool show = logPane_ ? !logPane_->isVisible() : !jotter->isCapturing();
    jotter->setCapturing(show);
    if (logPane_)
        logPane_->setVisible(show);
}

void MyGuiTool::addCanvas()
{
    CanvasManager& canvases = CanvasManager::instance();
    // A fixed 100x100 pixel canvas at scale 1.0.
    const irr::core::dimension2di size(100, 100);
    const irr::core::dimension2di cells = computeCanvasGeometry(1.0, size).cells;
    // The grid's vertex count, (cells + 1) squared, is computed in 64 bits so that large cell
    // counts cannot overflow. When there is no room, no canvas is created.
    if (!roomForCanvasMesh((std::int64_t{cells.Width} + 1) * (cells.Height + 1)))
        return;
    const std::shared_ptr<CanvasNode> canvas = canvases.createCanvas();
    if (!canvas)
        return;
    canvas->setPixelSize(size);
    canvas->refresh();
    // The canvas is sized and refreshed before the manager lays all canvases out again.
    canvases.relayout(nullptr);
}

void MyGuiTool::rotateCanvases()
{
    CanvasManager& canvases = CanvasManager::instance();
    // The order is rotated, then the canvases are laid out again in their new order.
    canvases.rotateOrder(true);
    canvases.relayout(nullptr);
}

void MyGuiTool::setPixelOrigin(int mode)
{
    // The menu passes 1 or 0, and every existing canvas gets the same mode.
    CanvasManager::instance().forEachCanvas([mode](CanvasNode* canvas) { canvas->setPixelOrigin(mode); });
}
