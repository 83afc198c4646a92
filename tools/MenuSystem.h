#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

class ContextMenuAdaptor;
namespace irr::gui { class IGUIContextMenu; }

//! The main menu bar, built from dotted paths ("プロジェクト.保存" is the item
//! "保存" in the submenu "プロジェクト"). Commands are added first, then
//! buildMenu() creates the bar once; choosing an item runs its action. The
//! menu elements belong to the GUI environment; the submenus' adaptors to this.
class MenuSystem {
public:
    using Action = std::function<void()>;

    struct Command {
        Action action;
        int order = 0;
    };

    MenuSystem() = default;
    MenuSystem(const MenuSystem&) = delete;
    MenuSystem& operator=(const MenuSystem&) = delete;

    //! Registers a command; a path that already has an action keeps it and its order.
    void addCommand(const std::wstring& path, const Action& action, int order);
    //! Creates the menu bar (under the GUI root) and every item, by ascending
    //! order. Submenu and command items take command ids from 6000 on, in the
    //! order they are created; empty path segments are skipped, so a path with
    //! one creates no command item.
    void buildMenu();
    //! Runs the action of the item chosen in menu; nothing for no selection or
    //! an item without a command.
    void onMenuItemSelected(irr::gui::IGUIContextMenu* menu);

    //! The command id each command item was given, and its path.
    const std::map<int, std::wstring>& paths() const { return paths_; }
    //! The submenus' adaptors, in order of creation.
    const std::list<std::shared_ptr<ContextMenuAdaptor>>& adaptors() const { return adaptors_; }

private:
    // Destroyed in the order adaptors, paths, commands.
    std::map<std::wstring, Command> commands_;
    std::map<int, std::wstring> paths_;
    std::list<std::shared_ptr<ContextMenuAdaptor>> adaptors_;
    int firstCommandId_ = 6000;
};
