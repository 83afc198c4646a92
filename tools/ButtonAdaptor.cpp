/*
 * Defines the constructor, which passes the layout id on to GuiElementAdaptor.
 */
#include "tools/ButtonAdaptor.h"

#include <IGUIButton.h>

ButtonAdaptor::ButtonAdaptor(int id) : GuiElementAdaptor(id) {}
