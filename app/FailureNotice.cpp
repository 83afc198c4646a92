/*
 * The one failure notice of the process, created on first use.
 */
#include "app/FailureNotice.h"

#include "platform/Singleton.h"

FailureNotice& FailureNotice::instance() { return platform::Singleton<FailureNotice>::Instance(); }
