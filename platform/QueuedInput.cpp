/*
 * Removes the mouse and key input that the X client queued between two moments. An InputFence
 * records the queue length after a sync when it is made. dropInputSince syncs again, takes every
 * queued event out, reduces each to a kind and a code, asks keptAfterDroppingInput which to keep,
 * and puts those back in order. The decision works on plain QueuedEvent lists without any X calls.
 */
#include "platform/QueuedInput.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SExposedVideoData.h>

#include <X11/Xlib.h>

#include <set>
#include <utility>

namespace platform {

std::vector<bool> keptAfterDroppingInput(const std::vector<QueuedEvent>& events, std::size_t madeBefore)
{
    using Kind = QueuedEvent::Kind;
    std::vector<bool> kept(events.size(), true);
    // Key and button codes are kept apart, so key 1 and button 1 never match.
    std::set<std::pair<bool, unsigned>> droppedPresses; // (is a key, code)
    // Events before madeBefore are always kept, and their presses are not recorded.
    for (std::size_t i = madeBefore; i < events.size(); ++i) {
        const QueuedEvent& event = events[i];
        const bool key = event.kind == Kind::PressKey || event.kind == Kind::ReleaseKey;
        switch (event.kind) {
        case Kind::Move:
            kept[i] = false;
            break;
        case Kind::PressKey:
        case Kind::PressButton:
            kept[i] = false;
            droppedPresses.insert({key, event.code});
            break;
        case Kind::ReleaseKey:
        case Kind::ReleaseButton:
            // Erase removes one matching press. With press A made before the fence and release A
            // after, the release stays. A press B and release B both made after are both dropped.
            kept[i] = droppedPresses.erase({key, event.code}) == 0;
            break;
        case Kind::Other:
            break;
        }
    }
    return kept;
}

namespace {

QueuedEvent::Kind kindOf(const XEvent& event)
{
    using Kind = QueuedEvent::Kind;
    switch (event.type) {
    case KeyPress: return Kind::PressKey;
    case KeyRelease: return Kind::ReleaseKey;
    case ButtonPress: return Kind::PressButton;
    case ButtonRelease: return Kind::ReleaseButton;
    case MotionNotify: return Kind::Move;
    default: return Kind::Other;
    }
}

unsigned codeOf(const XEvent& event)
{
    if (event.type == KeyPress || event.type == KeyRelease)
        return event.xkey.keycode;
    if (event.type == ButtonPress || event.type == ButtonRelease)
        return event.xbutton.button;
    return 0;
}

//! Every event the server has sent so far is in the client's queue.
std::size_t syncedQueueLength(Display* display)
{
    // The sync round trip makes the server deliver everything pending; QueuedAlready then counts
    // without reading more.
    XSync(display, False);
    return static_cast<std::size_t>(XEventsQueued(display, QueuedAlready));
}

} // namespace

InputFence::InputFence(irr::IrrlichtDevice* device)
{
    if (!device || !device->getVideoDriver())
        return;
    display_ = device->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Display;
    if (display_)
        queuedBefore_ = syncedQueueLength(static_cast<Display*>(display_));
}

std::size_t InputFence::dropInputSince()
{
    if (!display_)
        return 0;
    Display* display = static_cast<Display*>(display_);
    // Exactly the synced count is read, so XNextEvent finds each event already queued.
    std::vector<XEvent> events(syncedQueueLength(display));
    std::vector<QueuedEvent> seen;
    for (XEvent& event : events) {
        XNextEvent(display, &event);
        seen.push_back({kindOf(event), codeOf(event)});
    }
    const std::vector<bool> kept = keptAfterDroppingInput(seen, queuedBefore_);
    std::size_t dropped = 0;
    // Put back at the head of the queue, last first, so the order stays.
    for (std::size_t i = events.size(); i-- > 0;) {
        if (kept[i])
            XPutBackEvent(display, &events[i]);
        else
            ++dropped;
    }
    return dropped;
}

} // namespace platform
