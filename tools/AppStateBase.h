#pragma once

#include <boost/statechart/event_base.hpp>

//! The tool state machine as the rest of the program sees it.
class AppStateBase {
public:
    virtual ~AppStateBase() = default;
    //! Processes one event to completion.
    virtual void processEvent(const boost::statechart::event_base& event) = 0;
    virtual void initiate() = 0;
    virtual void terminate() = 0;
};
