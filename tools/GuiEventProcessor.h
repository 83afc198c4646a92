#pragma once

#include "tools/GuiAdaptors.h"

#include <IEventReceiver.h>
#include <loki/Visitor.h>

//! Decides, for one engine GUI event, which signal of the adaptor it visits
//! fires. Built by GuiManager::dispatchEvent for one event.
class GuiEventProcessor : public Loki::BaseVisitor, public Loki::Visitor<GuiAdaptorTypes, void> {
public:
    explicit GuiEventProcessor(const irr::SEvent::SGUIEvent& event);

    //! True once a window close was handled (the engine must not remove the window).
    bool absorbed() const { return absorbed_; }

    void Visit(WindowAdaptor& adaptor) override;
    void Visit(ContextMenuAdaptor& adaptor) override;
    void Visit(SliderEditBoxAdaptor& adaptor) override;
    void Visit(StaticTextAdaptor& adaptor) override;
    void Visit(EditBoxAdaptor& adaptor) override;
    void Visit(ButtonAdaptor& adaptor) override;
    void Visit(CheckboxAdaptor& adaptor) override;
    void Visit(FileOpenDialogAdaptor& adaptor) override;
    void Visit(RadioButtonsAdaptor& adaptor) override;
    void Visit(ListBoxAdaptor& adaptor) override;
    void Visit(ComboBoxAdaptor& adaptor) override;
    void Visit(TabControlAdaptor& adaptor) override;
    void Visit(ToolDialogAdaptor& adaptor) override;

private:
    //! Hides a window the program keeps instead of letting the engine remove it.
    void keepClosedWindow(irr::gui::IGUIElement* window);

    bool absorbed_ = false;
    irr::gui::IGUIElement* caller_;
    irr::gui::IGUIElement* element_;
    irr::gui::EGUI_EVENT_TYPE type_;
};
