#pragma once

#include <IEventReceiver.h>

class App;

//! The engine's event receiver: every engine event goes out through the
//! App's event signal, whose answer is returned to the engine.
class MyEventReceiver : public irr::IEventReceiver {
public:
    explicit MyEventReceiver(App* app);
    ~MyEventReceiver() override;
    bool OnEvent(const irr::SEvent& event) override;

private:
    App* app_; // borrowed: the App owns this receiver
};
