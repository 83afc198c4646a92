#pragma once

#include <string>

//! The pending screenshot: set by the capture command, taken by the next frame.
class CaptureRequest {
public:
    static CaptureRequest& instance();

    bool pending = false;
    std::wstring path;
};
