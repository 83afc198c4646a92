/*
 * Connects the accessor to its spawn hook on construction and fires detached_ on destruction.
 */
#include "tools/SpawnToolAccessor.h"

#include "app/DoubleDispatcher.h"

SpawnToolAccessor::SpawnToolAccessor(DispatchableParamBase* hook) { DoubleDispatcher::instance().dispatch(this, hook); }

SpawnToolAccessor::~SpawnToolAccessor() { detached_(); }
