/*
 * Binds the accessor to its hook through DoubleDispatcher on construction, and fires detached_ on
 * destruction.
 */
#include "tools/MoveToolAccessor.h"

#include "app/DoubleDispatcher.h"

MoveToolAccessor::MoveToolAccessor(DispatchableParamBase* hook) { DoubleDispatcher::instance().dispatch(this, hook); }

MoveToolAccessor::~MoveToolAccessor() { detached_(); }
