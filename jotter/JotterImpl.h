/*
 * Declares the concrete Jotter: a mutex-guarded vector of named channels, plus the narrow stream,
 * the wide stream and the line list that captured output passes through in that order.
 */
#pragma once

#include "jotter/Jotter.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <sstream>
#include <vector>

namespace qox {

class JotterImpl : public Jotter {
public:
    JotterImpl();
    ~JotterImpl() override;

    int nextSequence() override;
    void setChannelEnabled(unsigned channel, bool enabled) override;
    int registerChannel(const char* name) override;
    const std::string& channelName(unsigned channel) override;
    bool isCapturing() override;
    bool isChannelEnabled(unsigned channel) override;
    void setCapturing(bool capturing) override;
    std::ostream* stream() override;
    const std::wstring& frontLine() override;
    void popLine() override;

private:
    struct Channel {
        bool enabled;
        std::string name;
    };

    void drainCapture();

    std::vector<Channel> channels_;
    // Locked by the channel methods around each access to channels_.
    std::mutex mutex_;
    std::condition_variable wakeup_;
    bool capturing_ = false;
    std::stringstream narrowBuffer_;
    std::wstringstream wideBuffer_;
    // Complete lines in write order; frontLine reads the first and popLine removes it.
    std::list<std::wstring> lines_;
    int sequence_ = 0;
};

} // namespace qox
