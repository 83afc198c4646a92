/*
 * Collects commands under dotted paths, then builds the engine menu bar with one item per path
 * segment, sharing each submenu among paths with the same prefix. Every command item's id is
 * mapped back to its path, so a selection can find and run the command's action. addCommand calls
 * must come before buildMenu. Each submenu gets a ContextMenuAdaptor whose item-selected signal
 * calls onMenuItemSelected.
 */
#include "tools/MenuSystem.h"

#include "app/App.h"
#include "tools/ContextMenuAdaptor.h"

#include <IGUIContextMenu.h>
#include <IGUIEnvironment.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <utility>
#include <vector>

void MenuSystem::addCommand(const std::wstring& path, const Action& action, int order)
{
    // operator[] adds an empty Command for a new path, which the following lines fill in. A path
    // that already holds an action returns here, so the first registration wins.
    Command& command = commands_[path];
    if (command.action)
        return;
    command.action = action;
    command.order = order;
}

namespace {

std::vector<std::wstring> segmentsOf(const std::wstring& path)
{
    std::vector<std::wstring> segments;
    std::size_t start = 0;
    // The <= together with clamping find's npos to size lets the last segment be taken. Example:
    // "a..b." yields "a" and "b"; the empty middle segment and the trailing dot add nothing.
    while (start <= path.size()) {
        const std::size_t dot = std::min(path.find(L'.', start), path.size());
        if (dot > start)
            segments.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    return segments;
}

} // namespace

void MenuSystem::buildMenu()
{
    irr::IrrlichtDevice* device = App::instance().device();
    if (!device)
        return;
    std::vector<std::pair<std::wstring, int>> sorted;
    for (const auto& [path, command] : commands_)
        sorted.emplace_back(path, command.order);
    // The stable sort keeps the map's path order among commands that share an order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });

    irr::gui::IGUIContextMenu* bar = device->getSceneManager()->getGUIEnvironment()->addMenu(nullptr, -1);
    int next = firstCommandId_;
    std::map<std::wstring, int> submenus; // dotted prefix -> command id of its item
    for (const auto& [path, order] : sorted) {
        irr::gui::IGUIContextMenu* parent = bar;
        std::wstring prefix;
        for (const std::wstring& segment : segmentsOf(path)) {
            prefix += segment;
            // Only the full path makes this true. Example: "a..b" builds the prefix "a.b", which
            // never equals the path, so "b" becomes a submenu rather than a command item.
            const bool last = prefix == path;
            const auto known = submenus.find(prefix);
            if (known != submenus.end()) {
                // A submenu element carries its item's command id, so it is found by id with a
                // recursive search under the bar.
                parent = static_cast<irr::gui::IGUIContextMenu*>(bar->getElementFromId(known->second, true));
            } else if (parent) {
                // The item is enabled, and it opens a submenu unless this is the path's last
                // segment.
                const irr::u32 index = parent->addItem(segment.c_str(), next, true, !last, false, false);
                if (last) {
                    // Only command items enter paths_; submenu items have no entry, so selecting
                    // one runs nothing.
                    paths_[next] = path;
                } else {
                    parent = parent->getSubMenu(index);
                    submenus[prefix] = next;
                    // The adaptor looks the new submenu up by the same command id that its item
                    // was given.
                    auto adaptor = std::make_shared<ContextMenuAdaptor>(next);
                    adaptor->itemSelected_.connect([this](irr::gui::IGUIContextMenu* menu) { onMenuItemSelected(menu); });
                    adaptors_.push_back(adaptor);
                }
                // Each created item, submenu or command, takes the next id, so ids run 6000, 6001,
                // … in creation order.
                ++next;
            }
            // The dot is appended after every segment so that prefixes keep the dotted form used
            // as keys in submenus.
            prefix += L".";
        }
    }
}

void MenuSystem::onMenuItemSelected(irr::gui::IGUIContextMenu* menu)
{
    if (!menu)
        return;
    // getSelectedItem gives -1 with no item chosen.
    const irr::s32 index = menu->getSelectedItem();
    if (index < 0)
        return;
    // The chosen item's command id leads back to its path, and from the path to its command.
    const auto path = paths_.find(menu->getItemCommandId(static_cast<irr::u32>(index)));
    if (path == paths_.end())
        return;
    const auto command = commands_.find(path->second);
    if (command != commands_.end() && command->second.action)
        command->second.action();
}
