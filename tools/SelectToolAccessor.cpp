/*
 * Connects the accessor to its hook on construction and fires detached_ on destruction.
 */
#include "tools/SelectToolAccessor.h"

#include "app/DoubleDispatcher.h"

SelectToolAccessor::SelectToolAccessor(DispatchableParamBase* hook) { DoubleDispatcher::instance().dispatch(this, hook); }

SelectToolAccessor::~SelectToolAccessor() { detached_(); }
