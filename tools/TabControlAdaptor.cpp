/*
 * The constructor only forwards the layout id to the generic element adaptor.
 */
#include "tools/TabControlAdaptor.h"

#include <IGUITabControl.h>

TabControlAdaptor::TabControlAdaptor(int id) : GuiElementAdaptor(id) {}
