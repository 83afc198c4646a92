/*
 * Gives the signal registry one process-wide instance through the platform singleton.
 */
#include "app/SignalManager.h"

#include "platform/Singleton.h"

SignalManager& SignalManager::instance() { return platform::Singleton<SignalManager>::Instance(); }
