#pragma once

// What failed file actions tell the window, for tests that check it.

#include "app/FailureNotice.h"
#include "platform/Utf8.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <string>
#include <vector>

//! The lines told to FailureNotice while action runs.
inline std::vector<std::wstring> noticedLines(const std::function<void()>& action)
{
    std::vector<std::wstring> lines;
    const boost::signals2::scoped_connection connection = FailureNotice::instance().logged_.connect(
        [&lines](const std::string& line) { lines.push_back(platform::utf8ToWide(line)); });
    action();
    return lines;
}
