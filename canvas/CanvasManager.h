#pragma once

class CanvasNode;

//! Owns the canvases, their display order, the layout and the edit type.
class CanvasManager {
public:
    static CanvasManager& instance();
    virtual ~CanvasManager() = default;

    //! Releases every canvas.
    virtual void releaseAll() = 0;
    //! Lays the canvases out in a row and fires the layout signal.
    virtual void relayout(CanvasNode* focus) = 0;
};
