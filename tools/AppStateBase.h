#pragma once

#include <boost/statechart/event_base.hpp>

//! The tool state machine as the rest of the program sees it
//! (VelmoStateMachine::instance()).
class AppStateBase {
public:
    //! Processes one event to completion.
    virtual void processEvent(const boost::statechart::event_base& event) = 0;
    //! (Re)starts the machine in its initial states.
    virtual void initiate() = 0;
    //! Exits all states.
    virtual void terminate() = 0;
    virtual ~AppStateBase() = default;
};
