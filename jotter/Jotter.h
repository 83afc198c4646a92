#pragma once

#include "jotter/visibility.h"

#include <ostream>
#include <string>

namespace qox {

//! The process-wide logger: named channels with enable flags, one sequence
//! counter shared by all channels, output to standard output or, while
//! capturing, to a buffer drained line by line with frontLine()/popLine().
//! The one object lives from library load to unload; reach it with Instance().
//! Callers compose their lines themselves (see app/LogChannel.h in Velmo).
class JOTTER_API Jotter {
public:
    Jotter();
    Jotter(const Jotter&);
    Jotter& operator=(const Jotter&);

    //! Returns the counter, then increments it (the first call returns 0).
    virtual int nextSequence() = 0;
    //! Stores the flag of a channel returned by registerChannel().
    virtual void setChannelEnabled(unsigned channel, bool enabled) = 0;
    //! The number of the channel with this exact name, added if new.
    virtual int registerChannel(const char* name) = 0;
    //! Borrowed; use at once, a later registration may move the table.
    virtual const std::string& channelName(unsigned channel) = 0;
    virtual bool isCapturing() = 0;
    virtual bool isChannelEnabled(unsigned channel) = 0;
    virtual void setCapturing(bool capturing) = 0;
    //! Standard output, or the capture buffer while capturing. Borrowed.
    virtual std::ostream* stream() = 0;
    //! The oldest captured line (after draining the buffers), or "" when
    //! capture is off or nothing is waiting. Borrowed until the next call.
    virtual const std::wstring& frontLine() = 0;
    //! Drops the oldest captured line, if any.
    virtual void popLine() = 0;
    virtual ~Jotter();

    //! The logger; never null, valid for the whole life of the process.
    static Jotter* Instance();
    //! The C library's text form of the local time ("" on failure).
    static std::string GetDebugTimeStr();
};

} // namespace qox
