#include "tools/VelmoStateMachine.h"

#include <boost/statechart/simple_state.hpp>

struct MainState : boost::statechart::simple_state<MainState, VelmoStateMachine> {};

AppStateBase* VelmoStateMachine::instance()
{
    static VelmoStateMachine machine;
    return &machine;
}

void VelmoStateMachine::processEvent(const boost::statechart::event_base& event) { process_event(event); }

void VelmoStateMachine::initiate() { state_machine::initiate(); }

void VelmoStateMachine::terminate() { state_machine::terminate(); }
