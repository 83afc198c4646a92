#pragma once

// Forward declarations of the GUI element adaptors and the type list that
// GuiEventProcessor visits. Adding an adaptor kind touches this list.

#include <loki/Typelist.h>
#include <loki/TypelistMacros.h>

class GuiElementAdaptorBase;
class WindowAdaptor;
class ContextMenuAdaptor;
class SliderEditBoxAdaptor;
class StaticTextAdaptor;
class EditBoxAdaptor;
class ButtonAdaptor;
class CheckboxAdaptor;
class FileOpenDialogAdaptor;
class RadioButtonsAdaptor;
class ListBoxAdaptor;
class ComboBoxAdaptor;
class TabControlAdaptor;
class ToolDialogAdaptor;

using GuiAdaptorTypes =
    LOKI_TYPELIST_13(WindowAdaptor, ContextMenuAdaptor, SliderEditBoxAdaptor, StaticTextAdaptor,
                     EditBoxAdaptor, ButtonAdaptor, CheckboxAdaptor, FileOpenDialogAdaptor,
                     RadioButtonsAdaptor, ListBoxAdaptor, ComboBoxAdaptor, TabControlAdaptor,
                     ToolDialogAdaptor);
