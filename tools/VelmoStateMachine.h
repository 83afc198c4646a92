#pragma once

#include "tools/AppStateBase.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/statechart/state_machine.hpp>

#include <deque>

struct MainState;

//! The tool state machine: which tool is active, which node is under the
//! cursor and what each tool has bound to it (states in tools/ToolStates.h).
//! One instance serves the program; tests may build their own.
class VelmoStateMachine : public AppStateBase,
                          public boost::statechart::state_machine<VelmoStateMachine, MainState> {
public:
    //! Borrowed; built on the first call, destroyed at process exit.
    static AppStateBase* instance();

    //! Stops the machine first, so exit actions still see it whole.
    ~VelmoStateMachine() override;

    //! Processes the event to completion. Called again from inside a reaction,
    //! or from an entry or exit action of initiate() or terminate() (a slot
    //! that posts), it queues the event, which then runs after the current
    //! step. A queued cev::EvFocused whose node died meanwhile is dropped.
    //! Before initiate() and after terminate() nothing happens.
    void processEvent(const boost::statechart::event_base& event) override;
    void initiate() override;
    void terminate() override;

private:
    //! Runs step with re-entry queued, then the queue; a terminated machine drops it.
    template <class Step>
    void runGuarded(Step&& step);

    bool processing_ = false;
    std::deque<boost::intrusive_ptr<const boost::statechart::event_base>> queued_;
};
