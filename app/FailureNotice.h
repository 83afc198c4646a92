#pragma once

#include "app/Signals.h"

#include <string>

//! Where failed file actions reach the window. Every line that says a file
//! action failed is written with VELMO_LOG_FAILURE (app/LogChannel.h), and
//! one that says the window is about to wait with VELMO_LOG_NOTICE; both pass
//! the line to logged_ once written; the main window connects it to bring the
//! log pane up to the line. Main thread only; the one instance lives for the
//! process.
class FailureNotice {
public:
    static FailureNotice& instance();

    //! The line as written (formatLogLine's form), after it was written.
    Signal<void(const std::string&)> logged_;
};
