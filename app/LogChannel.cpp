/*
 * Writes sequenced, channel-tagged lines to the logger's stream. Failure lines are also passed to
 * FailureNotice once written.
 */
#include "app/LogChannel.h"

#include "app/FailureNotice.h"
#include "app/TextConversion.h"
#include "jotter/Jotter.h"

#include <iomanip>
#include <ostream>

LogChannel::LogChannel(const char* name)
    : jotter_(qox::Jotter::Instance())
    , channel_(static_cast<unsigned>(jotter_->registerChannel(name)))
{
}

bool LogChannel::enabled() const { return jotter_->isChannelEnabled(channel_); }

std::string formatLogLine(unsigned sequence, const std::string& channel, const std::string& message)
{
    std::ostringstream line;
    // Sequence 7 on "RES" with "loaded" gives "   7  RES loaded".
    line << std::setw(4) << sequence << ' ' << std::setw(4) << channel << ' ' << message;
    return line.str();
}

std::string LogChannel::writeLine(const std::string& message) const
{
    // A disabled channel returns "" without taking a sequence number.
    if (!enabled())
        return {};
    const std::string name = jotter_->channelName(channel_);
    const unsigned sequence = static_cast<unsigned>(jotter_->nextSequence());
    const std::string line = formatLogLine(sequence, name, message);
    std::ostream* out = jotter_->stream();
    *out << line << std::endl;
    return line;
}

void LogChannel::write(const std::string& message) const { writeLine(message); }

void LogChannel::writeFailure(const std::string& message) const
{
    const std::string line = writeLine(message);
    // An empty line means nothing was written, so no notice is sent.
    if (!line.empty())
        FailureNotice::instance().logged_(line);
}

void LogChannel::write(const std::wstring& message) const { write(wideToNarrow(message)); }
