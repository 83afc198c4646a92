#pragma once

// Shared by the glyphkit tests: the fonts they use and a null-driver engine.

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <irrlicht.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace glyphkit_test {

// The GUI font of the run folder (GSUB with 'vert', no kerning, no U+FFFD).
inline const std::string guiFont = GLYPHKIT_TEST_GUI_FONT;
// A font with pair kerning and U+FFFD.
inline const std::string kerningFont = GLYPHKIT_TEST_KERNING_FONT;

inline std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

//! One engine on the null driver for a whole suite (no window, dummy textures).
class NullDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        device_ = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device_, nullptr);
    }
    static void TearDownTestSuite()
    {
        device_->drop();
        device_ = nullptr;
    }
    static irr::IrrlichtDevice* device() { return device_; }
    static irr::video::IVideoDriver* driver() { return device_->getVideoDriver(); }

private:
    static inline irr::IrrlichtDevice* device_ = nullptr;
};

} // namespace glyphkit_test
