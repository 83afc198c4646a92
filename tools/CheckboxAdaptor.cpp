/*
 * Constructs the check box adaptor; GuiElementAdaptor does the typed lookup by id.
 */
#include "tools/CheckboxAdaptor.h"

#include <IGUICheckBox.h>

CheckboxAdaptor::CheckboxAdaptor(int id) : GuiElementAdaptor(id) {}
