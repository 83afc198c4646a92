#pragma once

namespace irr::video {
class IImage;
class IVideoDriver;
} // namespace irr::video

namespace platform {

//! The frame drawn so far (call before endScene), top row first, or null when
//! the driver has no screen (the null driver). The caller drops the image.
//! On OpenGL the back buffer is read directly: the engine's own screenshot
//! reads the front buffer, which some drivers (Mesa under Xvfb) leave black.
irr::video::IImage* captureScreenImage(irr::video::IVideoDriver* driver);

} // namespace platform
