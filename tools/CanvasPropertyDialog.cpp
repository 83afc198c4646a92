/*
 * Fills and reads back a canvas property dialog. refresh copies the target's source and target
 * image names, its image candidates and its canvas size into two combo boxes and two edit boxes;
 * apply writes the chosen names and a checked size back. Values are reached by looking keys up on
 * the target through lookup_ and wrapping the result in value or list accessors. A size is written
 * only when both fields hold positive whole numbers and the canvas limits accept the pair.
 * Otherwise the fields are reset to the stored size and the reason is logged on TOOL.
 */
#include "tools/CanvasPropertyDialog.h"

#include "app/DoubleDispatcher.h"
#include "app/ListAccessor.h"
#include "app/LogChannel.h"
#include "app/TextConversion.h"
#include "app/ValueAccessor.h"
#include "canvas/CanvasLimits.h"
#include "tools/ComboBoxAdaptor.h"
#include "tools/EditBoxAdaptor.h"
#include "tools/ToolDialogAdaptor.h"

#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <dimension2d.h>

#include <string>
#include <vector>

namespace {

using Size = irr::core::dimension2d<int>;

void bindCanvasPropertyDialog(PropertyToolDialogProxy* proxy, CanvasPropertyDialog* dialog)
{
    bindPropertyDialog(proxy, dialog);
}

// Defined at namespace scope, so it is built before main; it pairs the binding function with the
// proxy and dialog types.
const StaticBridge<PropertyToolDialogProxy, CanvasPropertyDialog> registerCanvasDialogBridge(&bindCanvasPropertyDialog);

//! The candidates and the index of current among them (-1 when it is not one).
int indexOf(const std::vector<std::wstring>& candidates, const std::wstring& current)
{
    // The first match wins, so with duplicate names the earliest is chosen; e.g. {"a","b"} and "b"
    // give 1.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i] == current)
            return static_cast<int>(i);
    return -1;
}

//! Why a typed side is refused; empty when it is accepted.
std::string sideError(const boost::optional<int>& side)
{
    if (!side)
        return "not a whole number";
    // Zero and negatives are refused as well as non-numbers, e.g. -3 gives "not positive".
    if (*side <= 0)
        return "not positive";
    return std::string();
}

} // namespace

void CanvasPropertyDialog::refresh(NamedAccessorAccessor& target)
{
    ValueAccessor<std::wstring> source(target.lookup_(L"source_image"));
    ValueAccessor<std::wstring> targetImage(target.lookup_(L"target_image"));
    ListAccessor<std::wstring> candidates(target.lookup_(L"source_image_candidates"));

    std::vector<std::wstring> names;
    // The count is read once, and the candidates are copied in index order.
    const unsigned long count = candidates.size_();
    for (unsigned long i = 0; i < count; ++i)
        names.push_back(candidates.get_(i));

    const std::wstring sourceName = source.get_();
    // Both combos show the same candidate list; a current name that is not among the candidates
    // gives index -1.
    fillCombo(elementOf(sourceCombo_), names, indexOf(names, sourceName), true);
    const std::wstring targetName = targetImage.get_();
    fillCombo(elementOf(targetCombo_), names, indexOf(names, targetName), true);
    showSize(target);
}

void CanvasPropertyDialog::showSize(NamedAccessorAccessor& target)
{
    ValueAccessor<Size> size(target.lookup_(L"canvas_size"));
    const Size value = size.get_();
    setFieldText(elementOf(widthEdit_), numberText(value.Width));
    setFieldText(elementOf(heightEdit_), numberText(value.Height));
    // Logged on "default", not TOOL, so it does not add to the TOOL line count.
    VELMO_LOG("default", "canvas_size(" << value.Width << "," << value.Height << ")");
}

void CanvasPropertyDialog::apply(NamedAccessorAccessor& target)
{
    {
        ValueAccessor<std::wstring> source(target.lookup_(L"source_image"));
        ValueAccessor<std::wstring> targetImage(target.lookup_(L"target_image"));
        // A combo with no selection leaves that name unchanged.
        if (const boost::optional<std::wstring> name = selectedText(elementOf(sourceCombo_)))
            source.set_(*name);
        if (const boost::optional<std::wstring> name = selectedText(elementOf(targetCombo_)))
            targetImage.set_(*name);
    }

    const std::wstring widthText = fieldText(elementOf(widthEdit_));
    const std::wstring heightText = fieldText(elementOf(heightEdit_));
    const boost::optional<int> width = parseInt(widthText);
    const boost::optional<int> height = parseInt(heightText);
    // Both sides are checked before logging, so one message names every bad field; e.g. width 0
    // with height 600 logs width "0" is not positive and height "600" with no reason.
    const std::string widthError = sideError(width);
    const std::string heightError = sideError(height);
    if (!widthError.empty() || !heightError.empty()) {
        VELMO_LOG("TOOL", "canvas size not changed: width \"" << wideToNarrow(widthText) << "\""
                              << (widthError.empty() ? "" : " is " + widthError) << ", height \""
                              << wideToNarrow(heightText) << "\""
                              << (heightError.empty() ? "" : " is " + heightError));
        // Resets the fields to the stored size, so the dialog does not keep showing a refused
        // value.
        showSize(target);
        return;
    }
    // The bounds of a project file: a size it would refuse is never applied.
    const std::string sizeError = canvas_limits::canvasSizeFault(*width, *height);
    if (!sizeError.empty()) {
        VELMO_LOG("TOOL", "canvas size not changed: " << sizeError);
        showSize(target);
        return;
    }
    // Reached only after both sides pass every check, so a partial or invalid size is never
    // written.
    ValueAccessor<Size> size(target.lookup_(L"canvas_size"));
    size.set_(Size(*width, *height));
}

void CanvasPropertyDialog::bindGui()
{
    bindWindow(window_);
    bindCombo(sourceCombo_);
    bindCombo(targetCombo_);
}
