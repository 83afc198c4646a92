#pragma once

#include "tools/AppStateBase.h"

#include <boost/statechart/state_machine.hpp>

struct MainState;

//! The tool state machine: which tool is active, which node is under the
//! cursor and what each tool has bound to it (states in tools/ToolStates.h).
//! One instance serves the program; tests may build their own.
class VelmoStateMachine : public AppStateBase,
                          public boost::statechart::state_machine<VelmoStateMachine, MainState> {
public:
    //! Borrowed; built on the first call, destroyed at process exit.
    static AppStateBase* instance();

    //! Processes the event to completion. Called again from inside a reaction
    //! (a slot that posts), it queues the event, which then runs after the
    //! current one. Before initiate() and after terminate() nothing happens.
    void processEvent(const boost::statechart::event_base& event) override;
    void initiate() override;
    void terminate() override;

private:
    bool processing_ = false;
};
