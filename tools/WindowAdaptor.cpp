/*
 * Constructs the window adaptor by handing its layout id to the generic element base.
 */
#include "tools/WindowAdaptor.h"

#include <IGUIWindow.h>

WindowAdaptor::WindowAdaptor(int id) : GuiElementAdaptor(id) {}
