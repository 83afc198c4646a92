/*
 * Keeps one process-wide instance, reached through Jotter::Instance, that holds a mutex-guarded
 * table of named on/off channels, a sequence counter and a capture switch. While capturing,
 * stream() gives an in-memory narrow stream instead of standard output. frontLine drains that
 * stream into a queue of wide lines and popLine removes the front one, so readers alternate the
 * two calls.
 */
#include "jotter/JotterImpl.h"

#include "platform/Utf8.h"

#include <ctime>
#include <iostream>

namespace qox {

namespace {

// Static storage, so Instance returns the same object for the whole run.
JotterImpl theJotter;

const std::wstring& emptyLine()
{
    static const std::wstring empty;
    return empty;
}

} // namespace

Jotter::Jotter() = default;
Jotter::Jotter(const Jotter&) = default;
Jotter& Jotter::operator=(const Jotter&) { return *this; }
Jotter::~Jotter() = default;

Jotter* Jotter::Instance() { return &theJotter; }

std::string Jotter::GetDebugTimeStr()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char buffer[32];
    // asctime_r needs at least 26 bytes and ends its text with a newline, which the result keeps;
    // if either call fails the result is empty.
    if (!localtime_r(&now, &local) || !asctime_r(&local, buffer))
        return "";
    return buffer;
}

// The process already has its console streams here: nothing to set up.
JotterImpl::JotterImpl() = default;
JotterImpl::~JotterImpl() = default;

int JotterImpl::nextSequence() { return sequence_++; }

void JotterImpl::setChannelEnabled(unsigned channel, bool enabled)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        channels_.at(channel).enabled = enabled;
    }
    wakeup_.notify_one();
}

int JotterImpl::registerChannel(const char* name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Names are compared by content, so registering "a", "b", "a" returns 0, 1, 0.
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].name == name)
            return static_cast<int>(i);
    // New channels write until somebody switches them off.
    channels_.push_back(Channel{true, name});
    return static_cast<int>(channels_.size() - 1);
}

const std::string& JotterImpl::channelName(unsigned channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return channels_.at(channel).name;
}

bool JotterImpl::isCapturing() { return capturing_; }

bool JotterImpl::isChannelEnabled(unsigned channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return channels_.at(channel).enabled;
}

void JotterImpl::setCapturing(bool capturing)
{
    if (capturing_ != capturing)
        capturing_ = capturing;
}

std::ostream* JotterImpl::stream()
{
    return capturing_ ? static_cast<std::ostream*>(&narrowBuffer_) : &std::cout;
}

void JotterImpl::drainCapture()
{
    const std::string narrow = narrowBuffer_.str();
    if (!narrow.empty()) {
        wideBuffer_ << platform::utf8ToWide(narrow);
        narrowBuffer_.str(std::string());
        narrowBuffer_.clear();
    }
    const std::wstring wide = wideBuffer_.str();
    if (wide.empty())
        return;
    wideBuffer_.str(std::wstring());
    wideBuffer_.clear();
    std::wstring::size_type start = 0;
    // Each newline ends a piece and empty pieces are dropped: a, two newlines, then b queues "a"
    // and "b", and a trailing newline adds no empty line.
    while (start <= wide.size()) {
        std::wstring::size_type end = wide.find(L'\n', start);
        if (end == std::wstring::npos)
            end = wide.size();
        if (end > start)
            lines_.push_back(wide.substr(start, end - start));
        start = end + 1;
    }
}

const std::wstring& JotterImpl::frontLine()
{
    if (!capturing_)
        return emptyLine();
    drainCapture();
    // lines_ is a list, so later drains leave this reference valid until popLine removes the line.
    return lines_.empty() ? emptyLine() : lines_.front();
}

void JotterImpl::popLine()
{
    if (!lines_.empty())
        lines_.pop_front();
}

} // namespace qox
