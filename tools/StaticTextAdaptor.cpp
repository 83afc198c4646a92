/*
 * Both constructors only forward to the generic adaptor, one by layout id and one by element.
 */
#include "tools/StaticTextAdaptor.h"

#include <IGUIStaticText.h>

StaticTextAdaptor::StaticTextAdaptor(int id) : GuiElementAdaptor(id) {}

StaticTextAdaptor::StaticTextAdaptor(irr::gui::IGUIStaticText* text) : GuiElementAdaptor(text) {}
