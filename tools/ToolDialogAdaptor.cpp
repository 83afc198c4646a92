/*
 * Looks up a dialog window and its three buttons by id. Each button is registered with the adaptor
 * as a further element next to the window.
 */
#include "tools/ToolDialogAdaptor.h"

#include <IGUIButton.h>
#include <IGUIWindow.h>

ToolDialogAdaptor::ToolDialogAdaptor(int windowId, int button1Id, int button2Id, int button3Id)
    : GuiElementAdaptor(windowId),
      buttons_{findGuiElement<irr::gui::IGUIButton>(button1Id), findGuiElement<irr::gui::IGUIButton>(button2Id),
               findGuiElement<irr::gui::IGUIButton>(button3Id)}
{
    // Every lookup result is registered in order, including any button the lookup did not find.
    for (irr::gui::IGUIButton* button : buttons_)
        addElement(button);
}
