#pragma once

#include "tools/UserGuiTool.h"

//! Builds the main window; clears the GUI environment when destroyed.
class MyGuiTool : public UserGuiTool {
public:
    ~MyGuiTool() override;
    void build() override;
    void update() override;
};
