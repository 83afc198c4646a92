#pragma once

#include "project/FileReplacer.h"

//! Says on "RES" that a file was written through a FileReplacer: "SAVED: "
//! and where (the name, the file its links lead to, the previous file's
//! backup), with the owner or group the file could not keep. A file in place
//! but not confirmed on the disk is no plain success: the line then starts
//! "SAVE UNCONFIRMED: ", says why, and goes to the window as a failure does.
//! plain: also say it when all went well.
void logWrittenFile(const FileReplacer::Outcome& outcome, bool plain);
