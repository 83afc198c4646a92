/*
 * Edits the pixel position and symbol of one point in the node the property tool passes in. Both
 * refresh and apply first ask keysOfEditType for the list names of the current edit type. They
 * then use firstSelected to find the point they act on, so the dialog works on the lowest-index
 * selected point of that type. The bridge object ties this dialog to the property tool's proxy
 * through the shared bindPropertyDialog template.
 */
#include "tools/PointPropertyDialog.h"

#include "app/DoubleDispatcher.h"
#include "app/ListAccessor.h"
#include "app/LogChannel.h"
#include "app/TextConversion.h"
#include "canvas/CanvasLimits.h"
#include "canvas/CanvasManager.h"
#include "tools/ComboBoxAdaptor.h"
#include "tools/EditBoxAdaptor.h"
#include "tools/ToolDialogAdaptor.h"

#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <vector2d.h>

#include <string>
#include <vector>

namespace {

using Point = irr::core::vector2d<float>;

void bindPointPropertyDialog(PropertyToolDialogProxy* proxy, PointPropertyDialog* dialog)
{
    bindPropertyDialog(proxy, dialog);
}

// Built during static initialization of this file, which registers bindPointPropertyDialog for the
// PropertyToolDialogProxy and PointPropertyDialog pair.
const StaticBridge<PropertyToolDialogProxy, PointPropertyDialog> registerPointDialogBridge(&bindPointPropertyDialog);

struct PointKeys {
    const wchar_t* pixels;
    const wchar_t* selection;
    const wchar_t* symbol;
    const wchar_t* candidates;
};

//! The lists of the points the current edit type edits; no node serves the fallback.
PointKeys keysOfEditType()
{
    const std::wstring type = CanvasManager::instance().editTypeName();
    // "origin" and "dest" share one selection list and one symbol list and differ only in the
    // pixel list they read.
    if (type == L"origin")
        return {L"origin_pixel_list", L"control_selection_list", L"control_symbol", L"control_symbol_candidate"};
    if (type == L"dest")
        return {L"dest_pixel_list", L"control_selection_list", L"control_symbol", L"control_symbol_candidate"};
    if (type == L"pmarker")
        return {L"pmarker_pixel_list", L"pmarker_selection_list", L"pmarker_symbol", L"pmarker_symbol_candidate"};
    return {L"##notarget##", L"##notarget_selection##", L"##notarget_symbol##", L"##notarget_symbol##"};
}

//! The index of the first selected point; -1 when none is.
long firstSelected(NamedAccessorAccessor& target, const PointKeys& keys)
{
    ListAccessor<bool> selection(target.lookup_(keys.selection));
    const unsigned long count = selection.size_();
    // Scans in index order and stops at the first true entry, e.g. a selection of [false, true,
    // true] gives 1.
    for (unsigned long i = 0; i < count; ++i)
        if (selection.get_(i))
            return static_cast<long>(i);
    return -1;
}

} // namespace

void PointPropertyDialog::refresh(NamedAccessorAccessor& target)
{
    const PointKeys keys = keysOfEditType();
    ListAccessor<Point> pixels(target.lookup_(keys.pixels));
    ListAccessor<std::wstring> candidates(target.lookup_(keys.candidates));
    ListAccessor<std::wstring> symbols(target.lookup_(keys.symbol));

    std::wstring current;
    const long selected = firstSelected(target, keys);
    // With nothing selected the x and y fields keep their text and current stays empty.
    if (selected >= 0) {
        const Point p = pixels.get_(static_cast<unsigned long>(selected));
        setFieldText(elementOf(xEdit_), numberText(p.X));
        setFieldText(elementOf(yEdit_), numberText(p.Y));
        current = symbols.get_(static_cast<unsigned long>(selected));
    }

    // Item 0 is the empty "no symbol" entry, which is why the candidate at list position j sits at
    // combo index j + 1.
    std::vector<std::wstring> items{std::wstring()};
    int index = -1;
    const unsigned long count = candidates.size_();
    for (unsigned long j = 0; j < count; ++j) {
        items.push_back(candidates.get_(j));
        // There is no break, so when the symbol appears more than once the last match wins. For
        // example, candidates ["A", "B"] with symbol "B" give items ["", "A", "B"] and index 2. A
        // symbol that is not a candidate leaves -1, and nothing is selected.
        if (items.back() == current)
            index = static_cast<int>(j + 1);
    }
    // Not numbered, so every item's data is 0 and only the text identifies the choice.
    fillCombo(elementOf(symbolCombo_), items, index, false);
}

void PointPropertyDialog::apply(NamedAccessorAccessor& target)
{
    const PointKeys keys = keysOfEditType();
    const long selected = firstSelected(target, keys);
    // With nothing selected the fields are neither read nor reset.
    if (selected < 0)
        return;
    const auto i = static_cast<unsigned long>(selected);
    ListAccessor<Point> pixels(target.lookup_(keys.pixels));

    const std::wstring xText = fieldText(elementOf(xEdit_));
    const std::wstring yText = fieldText(elementOf(yEdit_));
    const boost::optional<float> x = parseFloat(xText);
    const boost::optional<float> y = parseFloat(yText);
    // Both coordinates must parse as finite floats and also pass canvas_limits::withinBound. One
    // bad field rejects both, and the symbol is not written either.
    if (!x || !y || !canvas_limits::withinBound(*x) || !canvas_limits::withinBound(*y)) {
        VELMO_LOG("TOOL", "point " << i << " not changed: x \"" << wideToNarrow(xText) << "\", y \""
                                   << wideToNarrow(yText) << "\" must both be numbers from -"
                                   << static_cast<long long>(canvas_limits::maxCoordinate) << " to "
                                   << static_cast<long long>(canvas_limits::maxCoordinate));
        // The fields are reset to the stored point so they show what the node holds again.
        const Point p = pixels.get_(i);
        setFieldText(elementOf(xEdit_), numberText(p.X));
        setFieldText(elementOf(yEdit_), numberText(p.Y));
        return;
    }
    ListAccessor<std::wstring> symbols(target.lookup_(keys.symbol));
    pixels.set_(Point(*x, *y), i);
    // An empty combo selection and the leading empty item both store an empty symbol.
    symbols.set_(selectedText(elementOf(symbolCombo_)).value_or(std::wstring()), i);
}

void PointPropertyDialog::bindGui()
{
    bindWindow(window_);
    // The x and y edit boxes get no binding; their text is read only when apply runs.
    bindCombo(symbolCombo_);
}
