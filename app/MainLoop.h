#pragma once

#include <IEventReceiver.h>

#include <memory>

class UserGuiTool;

//! The holder of the current main GUI tool: set by start-up, emptied by shutdown.
std::shared_ptr<UserGuiTool>& currentGuiTool();

//! The program's event router, connected to the App's event signal at start-up.
bool routeEvent(const irr::SEvent& event);

//! Runs frames until the device stops.
void runMainLoop();

//! Picks under the last mouse position; posts cev::EvLostFocus when nothing is hit.
void updateHoverFocus();
//! Writes a pending capture (scene only) and clears the request.
void captureFrame();
//! Draws scene, GUI and the frame-rate text.
void drawFrame();
//! Brings the log pane up to what was logged and draws one frame, for a step
//! about to hold the window (a file prompt, a long decode). Nothing without a device.
void showLogNow();
//! For a long decode: showLogNow before it, and once it has ended the mouse
//! and key input made meanwhile dropped (said on "TOOL"), so that clicks on
//! the still window are not replayed.
void beginLongDecode();
void endLongDecode();
