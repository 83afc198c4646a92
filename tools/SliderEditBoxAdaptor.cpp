/*
 * The slider is the main wrapped element; the edit box is looked up and registered alongside it.
 */
#include "tools/SliderEditBoxAdaptor.h"

#include <IGUIEditBox.h>
#include <IGUIScrollBar.h>

SliderEditBoxAdaptor::SliderEditBoxAdaptor(int sliderId, int editBoxId)
    : GuiElementAdaptor(sliderId), editBox_(findGuiElement<irr::gui::IGUIEditBox>(editBoxId))
{
    addElement(editBox_);
}
