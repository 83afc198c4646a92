/*
 * The constructor connects this accessor's signals through the dispatcher.
 */
#include "app/NamedAccessorAccessor.h"

#include "app/DoubleDispatcher.h"

NamedAccessorAccessor::NamedAccessorAccessor(DispatchableParamBase* hook)
{
    DoubleDispatcher::instance().dispatch(this, hook);
}
