/*
 * Constructs the file dialog adaptor; GuiElementAdaptor does the typed lookup by id.
 */
#include "tools/FileOpenDialogAdaptor.h"

#include <IGUIFileOpenDialog.h>

FileOpenDialogAdaptor::FileOpenDialogAdaptor(int id) : GuiElementAdaptor(id) {}
