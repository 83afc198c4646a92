/*
 * Captures the frame drawn so far into an engine image. On OpenGL it reads the back buffer with
 * glReadPixels into packed RGB and flips the rows, because GL returns the bottom row first. Other
 * drivers use the engine's own screenshot.
 */
#include "platform/ScreenImage.h"

#include <IImage.h>
#include <IVideoDriver.h>

#include <GL/gl.h>

#include <vector>

namespace platform {

namespace {

irr::video::IImage* readBackBuffer(irr::video::IVideoDriver* driver)
{
    const irr::core::dimension2d<irr::u32> size = driver->getScreenSize();
    // A zero-sized screen gives no image.
    if (size.Width == 0 || size.Height == 0)
        return nullptr;
    std::vector<unsigned char> rgb(std::size_t(size.Width) * size.Height * 3);
    glReadBuffer(GL_BACK);
    // Alignment 1 keeps rows unpadded: at width 641 a row is 1923 bytes, matching the buffer's
    // size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(size.Width), GLsizei(size.Height), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, size);
    for (irr::u32 y = 0; y < size.Height; ++y) {
        for (irr::u32 x = 0; x < size.Width; ++x) {
            // Image row y takes GL row Height-1-y; at height 480, row 0 reads GL row 479.
            const unsigned char* p = &rgb[(std::size_t(size.Height - 1 - y) * size.Width + x) * 3];
            image->setPixel(x, y, irr::video::SColor(255, p[0], p[1], p[2]));
        }
    }
    return image;
}

} // namespace

irr::video::IImage* captureScreenImage(irr::video::IVideoDriver* driver)
{
    if (driver->getDriverType() == irr::video::EDT_OPENGL)
        return readBackBuffer(driver);
    return driver->createScreenShot();
}

} // namespace platform
