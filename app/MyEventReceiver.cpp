/*
 * Forwards every engine event to the App's event signal.
 */
#include "app/MyEventReceiver.h"

#include "app/App.h"

MyEventReceiver::MyEventReceiver(App* app) : app_(app) {}

MyEventReceiver::~MyEventReceiver() = default;

// The answer is the last slot's result.
bool MyEventReceiver::OnEvent(const irr::SEvent& event) { return app_->eventSignal()(event); }
