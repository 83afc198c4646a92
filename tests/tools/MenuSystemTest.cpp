/*
 * Checks that MenuSystem turns dotted command paths into menu-bar titles, submenus and command
 * items, ordered by each command's order value. Submenus and commands share one run of ids
 * starting at 6000. Choosing an item runs the first action registered for its path.
 */
#include "tools/MenuSystem.h"

#include "tests/tools/NullDeviceGui.h"
#include "tools/ContextMenuAdaptor.h"

#include <IGUIContextMenu.h>

#include <map>
#include <string>
#include <vector>

using MenuSystemTest = NullDeviceGui;

// Traced for the first row: sorted by order, the paths are a.y, b.x, b.z. So submenu a takes 6000
// and a.y 6001, then submenu b takes 6002, b.x 6003 and b.z 6004. An adaptor without an element
// would show up as -1.
TEST_F(MenuSystemTest, PathsBecomeItemsWithSharedIds)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, int>> commands; // path, order
        std::map<int, std::wstring> paths;
        std::vector<int> submenus;
    };
    const Case cases[] = {
        {"ordered by order value, not by path",
         {{L"b.x", 1}, {L"a.y", 0}, {L"b.z", 2}},
         {{6001, L"a.y"}, {6003, L"b.x"}, {6004, L"b.z"}},
         {6000, 6002}},
        {"a path registered twice keeps its first order",
         {{L"a.x", 0}, {L"b.y", 1}, {L"a.x", 5}},
         {{6001, L"a.x"}, {6003, L"b.y"}},
         {6000, 6002}},
        {"an empty segment makes submenus only", {{L"a..b", 0}}, {}, {6000, 6001}},
        {"one segment is a command on the bar", {{L"solo", 0}, {L"a.b", 1}}, {{6000, L"solo"}, {6002, L"a.b"}}, {6001}},
    };
    for (const Case& c : cases) {
        MenuSystem menu;
        for (const auto& [path, order] : c.commands)
            menu.addCommand(path, [] {}, order);
        menu.buildMenu();
        EXPECT_EQ(menu.paths(), c.paths) << c.name;
        std::vector<int> submenus;
        for (const auto& adaptor : menu.adaptors())
            submenus.push_back(adaptor->element() ? adaptor->element()->getID() : -1);
        EXPECT_EQ(submenus, c.submenus) << c.name;
        // Each row builds a new bar in the same environment, so the previous one is cleared first.
        env()->clear();
    }
}

TEST_F(MenuSystemTest, FirstActionWinsAndSelectionRunsIt)
{
    MenuSystem menu;
    std::vector<std::string> ran;
    menu.addCommand(L"a.x", [&] { ran.push_back("first"); }, 0);
    menu.addCommand(L"a.x", [&] { ran.push_back("second"); }, 1);
    menu.addCommand(L"a.y", [&] { ran.push_back("y"); }, 2);
    menu.buildMenu();
    ASSERT_EQ(menu.adaptors().size(), 1u);
    irr::gui::IGUIContextMenu* submenu = menu.adaptors().front()->element();
    ASSERT_TRUE(submenu);

    // Neither a submenu with nothing highlighted nor a null menu runs an action.
    menu.onMenuItemSelected(submenu); // nothing highlighted
    EXPECT_TRUE(ran.empty());
    menu.onMenuItemSelected(nullptr);
    EXPECT_TRUE(ran.empty());

    chooseMenuItem({L"a", L"x"});
    chooseMenuItem({L"a", L"y"});
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "y"}));
}
