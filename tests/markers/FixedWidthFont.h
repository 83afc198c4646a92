#pragma once

// A font for layout tests: every character 7 pixels wide (odd, so that
// halving rounds), 16 high. It counts what it measures and keeps what it draws.

#include <IGUIFont.h>

#include <cwchar>
#include <string>
#include <vector>

class FixedWidthFont : public irr::gui::IGUIFont {
public:
    struct Drawn {
        std::wstring text;
        irr::core::recti rect;
    };

    void draw(const irr::core::stringw& text, const irr::core::rect<irr::s32>& position, irr::video::SColor, bool,
              bool, const irr::core::rect<irr::s32>*) override
    {
        drawn.push_back({std::wstring(text.c_str()), position});
    }
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t* text) const override
    {
        ++measured;
        return {static_cast<irr::u32>(7 * std::wcslen(text)), 16};
    }
    irr::s32 getCharacterFromPos(const wchar_t*, irr::s32) const override { return -1; }
    void setKerningWidth(irr::s32) override {}
    void setKerningHeight(irr::s32) override {}
    irr::s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    irr::s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}

    mutable int measured = 0;
    std::vector<Drawn> drawn;
};
