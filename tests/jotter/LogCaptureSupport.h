#pragma once

// Capturing what a piece of code logs, for tests that check their log lines.

#include "jotter/Jotter.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

//! The lines logged on channel while action runs (the channel switched on).
inline std::vector<std::wstring> loggedLines(const char* channel, const std::function<void()>& action)
{
    qox::Jotter* jotter = qox::Jotter::Instance();
    jotter->setChannelEnabled(static_cast<unsigned>(jotter->registerChannel(channel)), true);
    jotter->setCapturing(true);
    while (!jotter->frontLine().empty())
        jotter->popLine();
    action();
    const std::wstring field = L" " + std::wstring(channel, channel + std::strlen(channel)) + L" ";
    std::vector<std::wstring> lines;
    for (std::wstring line = jotter->frontLine(); !line.empty(); line = jotter->frontLine()) {
        if (line.find(field) != std::wstring::npos)
            lines.push_back(line);
        jotter->popLine();
    }
    jotter->setCapturing(false);
    return lines;
}
