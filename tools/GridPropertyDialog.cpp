/*
 * Edits the pixel coordinates of the selected grid-marker lines through two edit boxes, reading
 * and writing the target through named accessors. refresh fills the boxes from the first selected
 * line. apply parses the boxes, moves each selected line and, after any refusal, calls refresh to
 * restore the display. The lists gmarker_lines_pixel, gmarker_selections and gmarker_orientations
 * are read at the same indices, and the selection list's size gives the count.
 */
#include "tools/GridPropertyDialog.h"

#include "app/DoubleDispatcher.h"
#include "app/ListAccessor.h"
#include "app/LogChannel.h"
#include "app/TextConversion.h"
#include "app/ValueAccessor.h"
#include "canvas/CanvasManager.h"
#include "tools/EditBoxAdaptor.h"
#include "tools/ToolDialogAdaptor.h"

#include <IGUIEditBox.h>
#include <line2d.h>
#include <rect.h>

#include <string>

namespace {

using Line = irr::core::line2d<float>;
using Rect = irr::core::rect<float>;

void bindGridPropertyDialog(PropertyToolDialogProxy* proxy, GridPropertyDialog* dialog)
{
    bindPropertyDialog(proxy, dialog);
}

// A namespace-scope object, so it is constructed during static initialization and hands
// bindGridPropertyDialog to StaticBridge.
const StaticBridge<PropertyToolDialogProxy, GridPropertyDialog> registerGridDialogBridge(&bindGridPropertyDialog);

// Both methods return at once unless the canvas manager's edit type is exactly "gmarker".
bool editingGridMarkers() { return CanvasManager::instance().editTypeName() == L"gmarker"; }

//! Inside the rectangle, borders included; NaN is outside.
bool inside(const Rect& bounds, const irr::core::vector2d<float>& p)
{
    return bounds.UpperLeftCorner.X <= p.X && p.X <= bounds.LowerRightCorner.X && bounds.UpperLeftCorner.Y <= p.Y &&
           p.Y <= bounds.LowerRightCorner.Y;
}

} // namespace

void GridPropertyDialog::refresh(NamedAccessorAccessor& target)
{
    if (!editingGridMarkers())
        return;
    ListAccessor<Line> lines(target.lookup_(L"gmarker_lines_pixel"));
    ListAccessor<bool> selection(target.lookup_(L"gmarker_selections"));
    ListAccessor<bool> orientation(target.lookup_(L"gmarker_orientations"));

    const unsigned long count = selection.size_();
    for (unsigned long i = 0; i < count; ++i) {
        if (!selection.get_(i))
            continue;
        // A vertical line has a constant X, so its X goes in the x box. For example, a horizontal
        // line at y=40 shows "*" in x and "40" in y, with only y enabled.
        const bool vertical = orientation.get_(i);
        const Line line = lines.get_(i);
        const std::wstring text = numberText(vertical ? line.start.X : line.start.Y);
        irr::gui::IGUIEditBox* x = elementOf(xEdit_);
        irr::gui::IGUIEditBox* y = elementOf(yEdit_);
        setFieldText(x, vertical ? text : L"*");
        setFieldText(y, vertical ? L"*" : text);
        if (x)
            x->setEnabled(vertical);
        if (y)
            y->setEnabled(!vertical);
        // Only the first selected line is shown, even when several are selected.
        return;
    }
}

void GridPropertyDialog::apply(NamedAccessorAccessor& target)
{
    if (!editingGridMarkers())
        return;
    bool refused = false;
    {
        ListAccessor<Line> lines(target.lookup_(L"gmarker_lines_pixel"));
        ListAccessor<bool> selection(target.lookup_(L"gmarker_selections"));
        ListAccessor<bool> orientation(target.lookup_(L"gmarker_orientations"));
        ValueAccessor<Rect> boundary(target.lookup_(L"gmarker_boundary"));

        const std::wstring xText = fieldText(elementOf(xEdit_));
        const std::wstring yText = fieldText(elementOf(yEdit_));
        const unsigned long count = selection.size_();
        for (unsigned long i = 0; i < count; ++i) {
            if (!selection.get_(i))
                continue;
            const bool vertical = orientation.get_(i);
            // Each line reads only the box for its orientation, so a bad x box refuses only
            // vertical lines and leaves horizontal ones free to move.
            const boost::optional<float> value = parseFloat(vertical ? xText : yText);
            if (!value) {
                // The failure is written twice: once with both raw texts on "default", and once
                // naming the refused text on "TOOL".
                VELMO_LOG("default", "FAILED CONVERTING VALUE GridLine index=" << i << " x=\"" << wideToNarrow(xText)
                                                                               << "\" y=\"" << wideToNarrow(yText)
                                                                               << "\"");
                VELMO_LOG("TOOL", "grid line " << i << " not moved: \"" << wideToNarrow(vertical ? xText : yText)
                                               << "\" is not a finite number");
                refused = true;
                continue;
            }
            Line line = lines.get_(i);
            // Both endpoints get the new coordinate, which keeps the line axis-aligned. For
            // example, a vertical line from (10,0) to (10,50) with "25" in the x box becomes
            // (25,0)-(25,50).
            if (vertical)
                line.start.X = line.end.X = *value;
            else
                line.start.Y = line.end.Y = *value;
            // A moved line with either endpoint outside the boundary (borders count as inside)
            // stays unchanged and marks a refusal.
            const Rect bounds = boundary.get_();
            if (inside(bounds, line.start) && inside(bounds, line.end))
                lines.set_(line, i);
            else
                refused = true;
        }
    }
    // refresh overwrites the refused text with the stored coordinate of the first selected line.
    if (refused)
        refresh(target);
}
