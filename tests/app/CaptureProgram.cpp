// Under X: a pending capture writes the scene alone (background, no frame-rate
// text) to the requested file and is cleared. Exit code 0 when it holds.

#include "app/App.h"
#include "app/CaptureRequest.h"
#include "app/MainLoop.h"
#include "app/PropertyStore.h"
#include "app/TextConversion.h"
#include "tests/project/FailingWriteSupport.h"
#include "tests/app/FailureNoticeSupport.h"

#include <IImage.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <boost/filesystem.hpp>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

std::string contentOf(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

//! A capture over an earlier one that cannot be written whole (files limited
//! to 4 KiB, as a full disk would stop it) fails, leaves the earlier one and
//! tells the window.
bool failedCaptureKeepsThePreviousFile(const boost::filesystem::path& file)
{
    const std::string before = contentOf(file);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit saved = limit;
    limit.rlim_cur = 4096;
    if (before.size() <= limit.rlim_cur || setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    bool written = true;
    const std::vector<std::wstring> told =
        noticedLines([&written, &file] { written = App::instance().writeScreenshot(file.wstring()); });
    setrlimit(RLIMIT_FSIZE, &saved);
    const bool kept = contentOf(file) == before;
    const bool toldTheWindow = told.size() == 1 && told[0].find(L"CAPTURE FAILED") != std::wstring::npos;
    if (!toldTheWindow)
        std::fprintf(stderr, "the window is not told of the failed capture\n");
    if (written)
        std::fprintf(stderr, "a capture cut at 4 KiB counted as written\n");
    if (!kept)
        std::fprintf(stderr, "the earlier capture was overwritten (%zu bytes, now %zu)\n", before.size(),
                     contentOf(file).size());
    const std::vector<std::string> left = temporaryFilesBeside(file.string());
    if (!left.empty())
        std::fprintf(stderr, "a temporary file was left: %s\n", left.front().c_str());
    return !written && kept && toldTheWindow && left.empty();
}

} // namespace

int main()
{
    PropertyStore::instance().setString(L"app.path", narrowToWide(getenv("VELMO_RUN_DIR") ? getenv("VELMO_RUN_DIR") : "."));
    App& app = App::instance();
    if (!app.init())
        return fail("no OpenGL device");
    // A backslash is part of the name: the file lies beside the folder "back", not in it.
    const boost::filesystem::path dir =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("velmo-capture-%%%%-%%%%");
    boost::filesystem::create_directories(dir / "back");
    const boost::filesystem::path file = dir / "back\\capture.png";

    for (int frame = 0; frame < 5; ++frame) // the frame-rate text exists from here on
        drawFrame();
    CaptureRequest::instance().pending = true;
    CaptureRequest::instance().path = file.wstring();
    captureFrame();
    if (CaptureRequest::instance().pending)
        return fail("request still pending");

    irr::video::IImage* image = app.device()->getVideoDriver()->createImageFromFile(file.string().c_str());
    if (!image)
        return fail("no image written");
    if (!boost::filesystem::is_empty(dir / "back"))
        return fail("the capture went into the folder \"back\"");
    const irr::core::dimension2d<irr::u32> size = image->getDimension();
    bool ok = size.Width == 1280 && size.Height == 1024;
    // Background everywhere, also where the frame-rate text is drawn on screen.
    for (irr::u32 y = size.Height - 24; ok && y < size.Height; ++y)
        for (irr::u32 x = 0; ok && x < 100; ++x)
            ok = (image->getPixel(x, y).color & 0xffffff) == 0x646464;
    ok = ok && (image->getPixel(640, 512).color & 0xffffff) == 0x646464;
    image->drop();
    if (ok && !failedCaptureKeepsThePreviousFile(file))
        return fail("a failed capture did not leave the earlier one as it was");
    app.releaseDevice();
    boost::filesystem::remove_all(dir);
    return ok ? 0 : fail("captured image is not the bare scene");
}
