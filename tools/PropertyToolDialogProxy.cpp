/*
 * Constructing the proxy hands it and its dialog to the shared double dispatcher.
 */
#include "tools/PropertyToolDialogProxy.h"

#include "app/DoubleDispatcher.h"

PropertyToolDialogProxy::PropertyToolDialogProxy(DispatchableParamBase* dialog)
{
    DoubleDispatcher::instance().dispatch(this, dialog);
}
