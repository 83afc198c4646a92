#include "canvas/CanvasNode.h"

// Stand-in until the canvas node lands: no canvas can be made yet.
std::shared_ptr<CanvasNode> createCanvasNode() { return nullptr; }
