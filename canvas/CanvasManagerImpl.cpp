#include "canvas/CanvasManagerImpl.h"

#include "platform/Singleton.h"

CanvasManager& CanvasManager::instance() { return platform::Singleton<CanvasManagerImpl>::Instance(); }

void CanvasManagerImpl::releaseAll() {}

void CanvasManagerImpl::relayout(CanvasNode*) {}
