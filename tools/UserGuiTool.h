#pragma once

//! The main window builder: build() once after the device exists, update() every frame.
class UserGuiTool {
public:
    virtual ~UserGuiTool() = default;
    virtual void build() = 0;
    virtual void update() = 0;
};

//! A new, unbuilt main window builder (MyGuiTool); the caller owns it.
UserGuiTool* createUserGuiTool();
