#pragma once

#include "canvas/CanvasManager.h"

class CanvasManagerImpl : public CanvasManager {
public:
    void releaseAll() override;
    void relayout(CanvasNode* focus) override;
};
