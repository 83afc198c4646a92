#pragma once

#include <cstddef>
#include <vector>

namespace irr { class IrrlichtDevice; }

namespace platform {

//! One queued window event as the input filter sees it.
struct QueuedEvent {
    enum class Kind { PressKey, ReleaseKey, PressButton, ReleaseButton, Move, Other };
    Kind kind = Kind::Other;
    unsigned code = 0; //!< key code or button number
};

//! Which of events (in queue order) to keep when the mouse and key input made
//! after the first madeBefore of them is dropped: motions and presses go; a
//! release goes with its press, and stays when its press came before (so no
//! key or button is left held); every other event stays.
std::vector<bool> keptAfterDroppingInput(const std::vector<QueuedEvent>& events, std::size_t madeBefore);

//! Keeps input made while a blocking prompt is open from being replayed once
//! it is answered: made just before the prompt, dropInputSince() just after.
//! Does nothing without an X display (the null driver).
class InputFence {
public:
    //! device: borrowed, may be null; must outlive the fence.
    explicit InputFence(irr::IrrlichtDevice* device);

    //! Drops the window's mouse and key events queued since the fence was made
    //! and answers how many went.
    std::size_t dropInputSince();

private:
    void* display_ = nullptr; // the device's X display, borrowed
    std::size_t queuedBefore_ = 0;
};

} // namespace platform
