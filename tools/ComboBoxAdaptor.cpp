/*
 * Constructs the combo box adaptor; GuiElementAdaptor does the typed lookup by id.
 */
#include "tools/ComboBoxAdaptor.h"

#include <IGUIComboBox.h>

ComboBoxAdaptor::ComboBoxAdaptor(int id) : GuiElementAdaptor(id) {}
