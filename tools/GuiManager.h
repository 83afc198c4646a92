#pragma once

#include <IEventReceiver.h>

//! Routes engine GUI events to the adaptor that wraps their element.
class GuiManager {
public:
    static GuiManager& instance();

    //! True when the event is absorbed (only a window close is).
    bool dispatchEvent(const irr::SEvent::SGUIEvent& event);
};
