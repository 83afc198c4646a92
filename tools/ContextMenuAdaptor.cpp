/*
 * Constructs the menu adaptor; GuiElementAdaptor looks the element up with a silent check.
 */
#include "tools/ContextMenuAdaptor.h"

#include <IGUIContextMenu.h>

ContextMenuAdaptor::ContextMenuAdaptor(int id) : GuiElementAdaptor(id) {}
