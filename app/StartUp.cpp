/*
 * Drives one run: arguments are echoed and kept, the path properties seeded, the engine device
 * created, the subsystems wired to it, then the main loop runs. A ShutdownOrder built before the
 * device makes shutDown and the device release happen on every exit from runVelmo, exceptions
 * included. shutDown undoes startUp's wiring roughly in reverse, the state machine first.
 */
#include "app/StartUp.h"

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/PropertyStore.h"
#include "app/ShutdownOrder.h"
#include "app/TextConversion.h"
#include "canvas/CanvasManager.h"
#include "jotter/Jotter.h"
#include "markers/CollidableRegistry.h"
#include "platform/CurrentDirectory.h"
#include "project/ImageSourceManager.h"
#include "project/ResourceManager.h"
#include "tools/VelmoStateMachine.h"
#include "tools/UserGuiTool.h"

#include <IrrlichtDevice.h>

#include <iostream>
#include <optional>

std::vector<std::wstring> echoArguments(int argc, char** argv)
{
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i) {
        // A null entry is reported and skipped, so the returned list can hold fewer than argc - 1
        // items.
        if (!argv[i]) {
            std::cout << "PARAM EMPTY #" << i << std::endl;
            continue;
        }
        arguments.push_back(narrowToWide(argv[i]));
        // Printed from the converted copy, so invalid UTF-8 bytes show as they will be used, as
        // U+FFFD.
        std::cout << "PARAM #" << i << " " << wideToNarrow(arguments.back()) << std::endl;
    }
    return arguments;
}

void initPathProperties(const std::wstring& startDirectory)
{
    PropertyStore& store = PropertyStore::instance();
    store.setString(L"app.path", startDirectory);
    store.setString(L"project.root", L"");
    store.setString(L"project.path", L"");
}

bool startUp()
{
    CollidableRegistry::instance().fixedMask = 2;
    App& app = App::instance();
    app.eventSignal().connect(&routeEvent);
    ImageSourceManager::instance().setSceneManager(app.device()->getSceneManager());
    ImageSourceManager::instance().longDecode_.connect(&beginLongDecode); // the notice shows before the wait
    ImageSourceManager::instance().longDecodeEnded_.connect(&endLongDecode);
    currentGuiTool().reset(createUserGuiTool());
    currentGuiTool()->build();
    VelmoStateMachine::instance()->initiate();
    return true;
}

namespace {

void setChannel(const char* name, bool enabled)
{
    qox::Jotter* jotter = qox::Jotter::Instance();
    // registerChannel's result is cast to the unsigned index that setChannelEnabled takes.
    jotter->setChannelEnabled(static_cast<unsigned>(jotter->registerChannel(name)), enabled);
}

} // namespace

void setUpLogChannels()
{
    setChannel("TOOL", true);
    setChannel("GUI", false);
    setChannel("PFM", false);
    setChannel("RES", true);
    setChannel("ACCESSOR", false);
    // Opened only after the channels are set, so any messages it writes already follow the
    // settings above.
    ResourceManager::instance().openStartupFiles();
}

void shutDown()
{
    VelmoStateMachine::instance()->terminate();
    CanvasManager::instance().releaseAll();
    CanvasManager::instance().relayout(nullptr);
    currentGuiTool().reset();
    ImageSourceManager::instance().longDecode_.disconnect(&beginLongDecode);
    ImageSourceManager::instance().longDecodeEnded_.disconnect(&endLongDecode);
    ImageSourceManager::instance().releaseDevice();
}

int runVelmo(int argc, char** argv)
{
    const std::vector<std::wstring> files = echoArguments(argc, argv);
    const std::optional<std::wstring> startDirectory = platform::currentDirectory();
    if (!startDirectory) {
        std::cerr << "Velmo: cannot read the current directory" << std::endl;
        return 1;
    }
    initPathProperties(*startDirectory);
    if (!files.empty())
        ResourceManager::instance().setStartupFiles(files);
    App& app = App::instance();
    // Built before init so that an init failure, a failed start-up, the main loop's end or an
    // exception all pass through its destructor. With no device, shutDown is skipped and only the
    // release runs.
    const ShutdownOrder shutdownOrder(app, &shutDown);
    if (!app.init()) {
        std::cerr << "Velmo: cannot create the engine device" << std::endl;
        return 1;
    }
    if (!startUp())
        return 1;
    setUpLogChannels();
    runMainLoop();
    return 0;
}
