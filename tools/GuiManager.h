#pragma once

#include "tools/GuiElementAdaptorBase.h"

#include <IEventReceiver.h>

#include <boost/intrusive/list.hpp>

#include <cstddef>

//! The process-wide list of live GUI element adaptors, in order of
//! construction, and the router of engine GUI events to them. The list never
//! owns an adaptor: each one joins it when built and leaves it when destroyed.
class GuiManager {
public:
    //! Created on first use, destroyed at exit (then "Dead Reference Detected").
    static GuiManager& instance();

    GuiManager();
    GuiManager(const GuiManager&) = delete;
    GuiManager& operator=(const GuiManager&) = delete;
    //! Unlinks the adaptors still listed without destroying them.
    virtual ~GuiManager();

    //! Hands the event to the first adaptor (oldest first) that wraps the
    //! event's Caller, or else its Element; only that adaptor sees it. True
    //! (absorbed) only when a window close was handled; false when no adaptor
    //! wraps the elements.
    bool dispatchEvent(const irr::SEvent::SGUIEvent& event);

    //! The number of live adaptors.
    std::size_t size() const { return adaptors_.size(); }

private:
    friend class GuiElementAdaptorBase;
    void link(GuiElementAdaptorBase& adaptor) { adaptors_.push_back(adaptor); }

    boost::intrusive::list<GuiElementAdaptorBase, boost::intrusive::constant_time_size<false>> adaptors_;
};
