/*
 * The one pending-capture record of the process, created on first use.
 */
#include "app/CaptureRequest.h"

#include "platform/Singleton.h"

CaptureRequest& CaptureRequest::instance() { return platform::Singleton<CaptureRequest>::Instance(); }
