/*
 * Builds a radio-button group from layout ids and runs the radio step on each click. The click
 * step first records which buttons changed, then fires every signal, so slots see the final states
 * of the whole group. setButtonIcons restyles one held button with textures fetched through the
 * engine's video driver.
 */
#include "tools/RadioButtonsAdaptor.h"

#include "app/App.h"

#include <IGUIButton.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <string>

RadioButtonsAdaptor::RadioButtonsAdaptor(const std::vector<int>& ids, bool exclusive) : exclusive_(exclusive)
{
    for (int id : ids)
        addButton(id);
}

void RadioButtonsAdaptor::addButton(int id)
{
    irr::gui::IGUIButton* button = findGuiElement<irr::gui::IGUIButton>(id);
    // Ids that do not resolve to a button, and buttons already held, are skipped, so each button
    // is held and registered once.
    if (!button || std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end())
        return;
    buttons_.push_back(button);
    addElement(button);
}

void RadioButtonsAdaptor::click(irr::gui::IGUIButton* caller)
{
    // Changes are gathered here and fired only after the loop, so no slot runs while buttons still
    // have their old states.
    std::vector<irr::gui::IGUIButton*> pressed;
    std::vector<irr::gui::IGUIButton*> released;
    for (irr::gui::IGUIButton* button : buttons_) {
        if (exclusive_) {
            const bool wasPressed = button->isPressed();
            // Example with three buttons, B down, click on A (the engine has already pressed A). A
            // was down and stays down, so it goes to pressed. B was down and is raised, so it goes
            // to released. C was up, so nothing fires for it.
            button->setPressed(button == caller);
            if (wasPressed)
                (button->isPressed() ? pressed : released).push_back(button);
        } else if (button == caller) {
            (button->isPressed() ? pressed : released).push_back(button);
        } else {
            const bool wasPressed = button->isPressed();
            button->setPressed(false);
            if (wasPressed)
                released.push_back(button);
        }
    }
    // A slot may drop the last owner of the group: keep it for the whole call.
    const std::shared_ptr<RadioButtonsAdaptor> keepAlive = weak_from_this().lock();
    for (irr::gui::IGUIButton* button : released)
        released_(button);
    for (irr::gui::IGUIButton* button : pressed)
        pressed_(button);
}

void setButtonIcons(std::size_t index, RadioButtonsAdaptor& adaptor, const char* normal, const char* pressed)
{
    // An index past the group's size returns before touching any button.
    if (index >= adaptor.buttons().size())
        return;
    irr::gui::IGUIButton* button = adaptor.buttons()[index];
    button->setUseAlphaChannel(true);
    button->setText(L"");
    irr::IrrlichtDevice* device = App::instance().device();
    // With no device, the button keeps the alpha and cleared text but gets no images.
    if (!device)
        return;
    irr::video::IVideoDriver* driver = device->getSceneManager()->getVideoDriver();
    const auto texture = [driver](const char* name) {
        return driver->getTexture((std::string("icons/simple/") + name).c_str());
    };
    if (normal)
        button->setImage(texture(normal));
    if (pressed)
        button->setPressedImage(texture(pressed));
}
