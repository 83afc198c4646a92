/*
 * Holds the icon and tooltip tables for the toolbar button groups and wires up two toolbar panels.
 * setGroupIcons matches a table to a radio-button group by button id, so the table's order need
 * not follow the group's order. LayerTool turns a pressed display-mode button into a mode through
 * displayModeOfButton and applies that mode to every canvas. LocationLabelTool refills its list
 * box from the symbol registry each time the registry's names change.
 */
#include "tools/ToolbarPanels.h"

#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"
#include "project/SymbolRegistry.h"
#include "tools/ListBoxAdaptor.h"
#include "tools/RadioButtonsAdaptor.h"

#include <IGUIButton.h>
#include <IGUIListBox.h>

#include <iterator>
#include <utility>
#include <vector>

const ButtonIcons editTypeButtons[7] = {
    {500, "target_32x32.png", "target_hl_32x32.png", L"変換先の点"},
    {501, "pin_32x32.png", "pin_hl_32x32.png", L"変換元の点"},
    {502, "target_pin_32x32.png", "target_pin_hl_32x32.png", L"対応線"},
    {900, "pin_map_32x32.png", "pin_map_hl_32x32.png", L"ポイントマーカー"},
    {901, "chart_line_32x32.png", "chart_line_hl_32x32.png", L"ラインマーカー"},
    {902, "3x3_grid_32x32.png", "3x3_grid_hl_32x32.png", L"グリッドマーカー"},
    {505, "page_layout_32x32.png", "page_layout_32x32_hl.png", L"カンバス"},
};

const ButtonIcons toolButtons[3] = {
    {904, "cursor_drag_arrow_32x32.png", "cursor_drag_arrow_hl_32x32.png", L"移動ツール"},
    {905, "round_delete_32x32.png", "round_delete_hl_32x32.png", L"追加・削除ツール"},
    {907, "list_bullets_32x32.png", "list_bullets_hl_32x32.png", L"プロパティツール"},
};

const ButtonIcons displayModeButtons[3] = {
    {313, "pin_32x32.png", "pin_hl_32x32.png", L"元画像を表示"},
    {314, "target_32x32.png", "target_hl_32x32.png", L"先画像を表示"},
    {315, "target_pin_32x32.png", "target_pin_hl_32x32.png", L"変形画像を表示"},
};

// For each table row every button in the group is searched, so a row whose id the group lacks is
// skipped, and the index handed to setButtonIcons is the button's position in the group. Example:
// if the group holds only 314 and 315, row 313 matches nothing and 314 gets index 0.
void setGroupIcons(RadioButtonsAdaptor& group, const ButtonIcons* buttons, std::size_t count)
{
    for (std::size_t row = 0; row < count; ++row) {
        const std::vector<irr::gui::IGUIButton*>& held = group.buttons();
        for (std::size_t index = 0; index < held.size(); ++index) {
            if (held[index]->getID() == buttons[row].id) {
                setButtonIcons(index, group, buttons[row].normal, buttons[row].pressed);
                held[index]->setToolTipText(buttons[row].tip);
            }
        }
    }
}

// A linear search over the seven pairs; any id outside them yields null.
const wchar_t* editTypeOfButton(int id)
{
    static const std::pair<int, const wchar_t*> types[] = {
        {500, L"dest"}, {501, L"origin"}, {502, L"edge"}, {900, L"pmarker"},
        {901, L"lmarker"}, {902, L"gmarker"}, {505, L"canvas"},
    };
    for (const auto& [button, name] : types)
        if (button == id)
            return name;
    return nullptr;
}

int displayModeOfButton(int id)
{
    switch (id) {
    case 313:
        return CanvasNode::ShowSource;
    case 314:
        return CanvasNode::ShowTarget;
    case 315:
        return CanvasNode::ShowMorphed;
    default:
        return -1;
    }
}

LayerTool::LayerTool()
    : buttons_(std::make_shared<RadioButtonsAdaptor>(std::vector<int>(std::begin(ids_), std::end(ids_)), true))
{
    // The adaptor is ours, so its connections end with us.
    buttons_->pressed_.connect([this](irr::gui::IGUIButton* button) { onButton(button); });
    buttons_->released_.connect([](irr::gui::IGUIButton*) {});
    // The array overload takes the count from the table, here 3.
    setGroupIcons(*buttons_, displayModeButtons);
}

// A null button, or an id outside 313 to 315, gives -1 and leaves every canvas unchanged.
void LayerTool::onButton(irr::gui::IGUIButton* button)
{
    const int mode = button ? displayModeOfButton(button->getID()) : -1;
    if (mode < 0)
        return;
    CanvasManager::instance().forEachCanvas([mode](CanvasNode* canvas) { canvas->setDisplayMode(mode); });
}

LocationLabelTool::LocationLabelTool()
{
    SymbolRegistry& registry = SymbolRegistry::instance();
    connections_.add(registry.entriesChanged_.connect([] {}));
    connections_.add(registry.namesChanged_.connect([this] { refill(); }));
}

// The box is cleared before adding, so it shows only the current names in the registry's order.
// Without a list or an element it keeps its old items.
void LocationLabelTool::refill()
{
    irr::gui::IGUIListBox* box = list_ ? list_->element() : nullptr;
    if (!box)
        return;
    box->clear();
    for (const std::wstring& name : SymbolRegistry::instance().names())
        box->addItem(name.c_str());
}
