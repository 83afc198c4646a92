/*
 * Constructs the edit box adaptor; GuiElementAdaptor does the typed lookup by id.
 */
#include "tools/EditBoxAdaptor.h"

#include <IGUIEditBox.h>

EditBoxAdaptor::EditBoxAdaptor(int id) : GuiElementAdaptor(id) {}
