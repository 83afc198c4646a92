#pragma once

#include <sstream>
#include <string>

namespace qox { class Jotter; }

//! One log channel as a logging site sees it: the logger and the channel
//! number, taken once. write() composes the line every site uses:
//! sequence number and channel name right-aligned in 4 columns, the message.
class LogChannel {
public:
    explicit LogChannel(const char* name);

    bool enabled() const;
    //! Writes one line if the channel is enabled; consumes a sequence number only then.
    void write(const std::string& message) const;
    void write(const std::wstring& message) const;
    //! As write, for a line that says a file action failed (or that the
    //! window is about to wait): once written, the line goes to
    //! FailureNotice, so that the window shows it.
    void writeFailure(const std::string& message) const;

private:
    //! Writes the line and returns it; "" (nothing written) when disabled.
    std::string writeLine(const std::string& message) const;

    qox::Jotter* jotter_;
    unsigned channel_;
};

//! The line as written: "%4u %4s message" (a longer name is kept whole).
std::string formatLogLine(unsigned sequence, const std::string& channel, const std::string& message);

//! Logs a streamed message on a channel, keeping the channel in a static of
//! the calling function: VELMO_LOG("RES", "loaded " << name);
#define VELMO_LOG(channelName, streamed) VELMO_LOG_THROUGH_(channelName, streamed, write)

//! VELMO_LOG for a line that says a file action failed: the window brings
//! the log pane up to it (see FailureNotice).
#define VELMO_LOG_FAILURE(channelName, streamed) VELMO_LOG_THROUGH_(channelName, streamed, writeFailure)

//! VELMO_LOG for a line that says the window is about to wait (a long
//! decode): the window brings the log pane up to it as to a failure's.
#define VELMO_LOG_NOTICE VELMO_LOG_FAILURE

#define VELMO_LOG_THROUGH_(channelName, streamed, writer)                   \
    do {                                                                    \
        static const LogChannel velmoLogChannel_(channelName);              \
        if (velmoLogChannel_.enabled()) {                                   \
            std::ostringstream velmoLogText_;                               \
            velmoLogText_ << streamed;                                      \
            velmoLogChannel_.writer(velmoLogText_.str());                   \
        }                                                                   \
    } while (false)
