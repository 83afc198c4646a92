#pragma once

#include <string>
#include <vector>

//! Echoes the arguments ("PARAM #i arg") and returns them, program path excluded.
std::vector<std::wstring> echoArguments(int argc, char** argv);

//! Writes "app.path" and empties "project.root" and "project.path".
void initPathProperties(const std::wstring& startDirectory);

//! Connects the subsystems once the device exists; always true.
bool startUp();

//! Switches the start-up log channels, then opens the command-line files.
void setUpLogChannels();

//! Takes tools, canvases, the GUI and the image sources down before the
//! device goes.
void shutDown();

//! The whole run: start-up, main loop, shutdown; the process exit code.
int runVelmo(int argc, char** argv);
