#pragma once

#include "tools/AppStateBase.h"

#include <boost/statechart/state_machine.hpp>

struct MainState;

//! The tool state machine. One instance, built on the first instance() call.
class VelmoStateMachine : public AppStateBase,
                          public boost::statechart::state_machine<VelmoStateMachine, MainState> {
public:
    //! Borrowed; destroyed at process exit.
    static AppStateBase* instance();

    void processEvent(const boost::statechart::event_base& event) override;
    void initiate() override;
    void terminate() override;
};
