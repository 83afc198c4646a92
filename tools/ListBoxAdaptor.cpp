/*
 * Builds the list box adaptor from a layout id through GuiElementAdaptor.
 */
#include "tools/ListBoxAdaptor.h"

#include <IGUIListBox.h>

ListBoxAdaptor::ListBoxAdaptor(int id) : GuiElementAdaptor(id) {}
