#pragma once

#include "app/Signals.h"
#include "tools/UserGuiTool.h"

#include <boost/statechart/event_base.hpp>
#include <rect.h>

#include <list>
#include <memory>
#include <string>

class AppStateBase;
class CanvasPropertyDialog;
class GridPropertyDialog;
class ImageListBox;
class LayerTool;
class LocationLabelTool;
class MenuSystem;
class PointPropertyDialog;
class RadioButtonsAdaptor;
class WindowAdaptor;
namespace irr::gui {
class IGUIButton;
class IGUIFont;
class IGUIStaticText;
class IGUIWindow;
} // namespace irr::gui

//! Where the log pane goes on a W x H screen and how many lines it keeps.
struct LogPaneLayout {
    irr::core::recti rectangle;
    int lineLimit;
};
LogPaneLayout logPaneLayout(irr::u32 width, irr::u32 height);

//! The window title: "Velmo", then " - " and the project's file name once a
//! project file is known (projectPath empty: none).
std::wstring windowCaption(const std::wstring& projectPath);

//! Builds the main window: mounts the runtime data, loads the layout, sets the
//! GUI font, wraps the toolbar window and its button groups, creates the log
//! pane, the symbol and image lists and the menu bar, and tells the camera
//! manager where the 3-D view is. Owns everything it creates except the engine
//! elements (the GUI environment's), and clears the GUI environment when
//! destroyed, before its adaptors go.
class MyGuiTool : public UserGuiTool {
public:
    //! machine: borrowed, where the buttons and menus post tool events; null
    //! means VelmoStateMachine::instance().
    explicit MyGuiTool(AppStateBase* machine = nullptr);
    MyGuiTool(const MyGuiTool&) = delete;
    MyGuiTool& operator=(const MyGuiTool&) = delete;
    ~MyGuiTool() override;

    //! buildGui, then registerDialogs. Once, after the device exists.
    void build() override;
    //! Moves at most one captured log line into the visible log pane.
    void update() override;

    void buildGui();
    //! Registers the property dialogs by edit type (with the dialogs' own change).
    void registerDialogs();
    void updateLogPane();
    //! A failed file action's line (FailureNotice): the log pane comes up, or
    //! stays, with that line as its last. While the pane takes the log, the
    //! lines captured up to it are shown at once; otherwise the pane shows the
    //! line itself and the log goes on to standard output.
    void showFailure(const std::string& line);

    // Toolbar window.
    void onToolbarClosed(irr::gui::IGUIWindow* window);
    // Edit-type and tool button groups.
    void onSelectTarget(irr::gui::IGUIButton* button);
    void onDeselectTarget(irr::gui::IGUIButton* button);
    void onSelectTool(irr::gui::IGUIButton* button);
    void onDeselectTool(irr::gui::IGUIButton* button);

    // Menu commands that are not the resource manager's.
    void toggleSetting(const std::wstring& key);
    //! Shows the pane, taking the log, or hides it, giving the log back to
    //! standard output.
    void toggleLogPane();
    void addCanvas();
    void rotateCanvases();
    void setPixelOrigin(int mode);

    //! The log pane (owned by the GUI environment); null before the build.
    irr::gui::IGUIStaticText* logPane() const { return logPane_; }
    int logLimit() const { return logLimit_; }
    const std::shared_ptr<MenuSystem>& menu() const { return menu_; }
    const std::shared_ptr<ImageListBox>& imageList() const { return imageList_; }
    const std::shared_ptr<RadioButtonsAdaptor>& targetButtons() const { return targetButtons_; }
    const std::shared_ptr<RadioButtonsAdaptor>& toolButtons() const { return toolButtons_; }
    const std::shared_ptr<LayerTool>& layerTool() const { return layerTool_; }
    const std::shared_ptr<CanvasPropertyDialog>& canvasDialog() const { return canvasDialog_; }
    const std::shared_ptr<PointPropertyDialog>& pointDialog() const { return pointDialog_; }
    const std::shared_ptr<GridPropertyDialog>& gridDialog() const { return gridDialog_; }

private:
    //! Titles the window and keeps the title on the project file ("project.path").
    void buildCaption();
    void buildToolbarWindow();
    void buildButtonGroups();
    void buildLogPane(irr::u32 width, irr::u32 height);
    //! Adds the lines of text to the pane's last lines, dropping the oldest.
    void keepLogLines(const std::wstring& text);
    void showLogLines();
    void buildImageList();
    void buildMenu();
    //! The canvas, point and grid property dialogs, each window placed with its
    //! top-left corner at `at` (right of the toolbar window, aligned with its top).
    void buildDialogs(const irr::core::vector2di& at);
    //! The toolbar window's relative rectangle; without it, an empty one at
    //! the left edge below the menu bar.
    irr::core::recti toolbarRectangle(bool absolute) const;
    void post(const boost::statechart::event_base& event) const;

    irr::gui::IGUIStaticText* logPane_ = nullptr;
    int logLimit_ = 0;
    irr::gui::IGUIFont* font_ = nullptr; // the skin holds its reference
    std::shared_ptr<WindowAdaptor> toolbarWindow_;
    std::shared_ptr<RadioButtonsAdaptor> targetButtons_;
    std::shared_ptr<RadioButtonsAdaptor> toolButtons_;
    std::shared_ptr<ImageListBox> imageList_;
    std::shared_ptr<LayerTool> layerTool_;
    std::shared_ptr<LocationLabelTool> labelTool_;
    std::shared_ptr<MenuSystem> menu_;
    std::list<std::wstring> logLines_;
    std::wstring logText_;
    //! Connections to signals that outlive the GUI (the image registry's);
    //! ended first when this goes.
    ConnectionHolder outsideConnections_;
    AppStateBase* machine_;
    std::shared_ptr<GridPropertyDialog> gridDialog_;
    std::shared_ptr<PointPropertyDialog> pointDialog_;
    std::shared_ptr<CanvasPropertyDialog> canvasDialog_;
};
