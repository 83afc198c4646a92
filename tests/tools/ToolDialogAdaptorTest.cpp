/*
 * Checks that a ToolDialogAdaptor built from one window id and three button ids finds those
 * elements in order and routes each button's click to its own signal, passing the window and that
 * button.
 */
#include "tests/tools/NullDeviceGui.h"
#include "tools/ToolDialogAdaptor.h"

#include <IGUIButton.h>
#include <IGUIWindow.h>

namespace {

using irr::core::recti;
using namespace irr::gui;

using ToolDialogAdaptorTest = NullDeviceGui;

} // namespace

TEST_F(ToolDialogAdaptorTest, EachButtonFiresItsOwnSignal)
{
    IGUIWindow* window = env()->addWindow(recti(100, 100, 400, 300), false, L"dialog", nullptr, 7300);
    IGUIButton* buttons[3];
    for (int i = 0; i < 3; ++i)
        buttons[i] = env()->addButton(recti(10 + 60 * i, 40, 60 + 60 * i, 60), window, 7301 + i, L"b");
    ToolDialogAdaptor dialog(7300, 7301, 7302, 7303);
    EXPECT_EQ(dialog.elements(), (std::vector<IGUIElement*>{window, buttons[0], buttons[1], buttons[2]}));

    int fired[3] = {};
    ToolDialogAdaptor::ButtonSignal* signals[] = {&dialog.button1Clicked_, &dialog.button2Clicked_,
                                                  &dialog.button3Clicked_};
    for (int i = 0; i < 3; ++i)
        signals[i]->connect([&fired, &buttons, window, i](IGUIWindow* w, IGUIButton* b) {
            // Counts only when the signal passes this window and this button, so a click sent to
            // the wrong signal, or with the wrong arguments, leaves the count at zero.
            fired[i] += w == window && b == buttons[i];
        });
    // After click i, signals 1 to i+1 have each fired once and the rest not yet; e.g. after the
    // second click fired is {1,1,0}.
    for (int i = 0; i < 3; ++i) {
        click(buttons[i]);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(fired[k], k <= i ? 1 : 0) << "after a click on button " << i + 1 << ", signal " << k + 1;
    }
    // The clicks must leave the dialog window shown.
    EXPECT_TRUE(window->isVisible());
}
