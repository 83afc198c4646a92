// Builds the example project from the landmark positions MakeExampleImages
// wrote: one canvas with the scan as source and the map as target, a control
// point on every landmark (origin on the scan, destination on the map), two point
// markers and a grid marker over the old town; saved through Velmo's own
// project writer, so the file is exactly what Velmo reads.
//
// Usage: MakeExampleProject <examples folder> <positions file>
// (writes <folder>/example.xml)

#include "app/App.h"
#include "app/PropertyStore.h"
#include "app/TextConversion.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNodeImpl.h"
#include "canvas/ControlPointNode.h"
#include "markers/GridMarkerNode.h"
#include "markers/PointMarkerNode.h"
#include "project/FlashySerializer.h"
#include "project/ImageSourceManager.h"
#include "project/SymbolRegistry.h"

#include <IrrlichtDevice.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int imageWidth = 800;
constexpr int imageHeight = 600;

struct Landmark {
    std::wstring symbol;
    irr::core::vector2df scan, reference; // pixels, y down
};

std::vector<Landmark> readLandmarks(const std::string& path)
{
    std::vector<Landmark> landmarks;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        std::string symbol, scan, reference;
        std::getline(fields, symbol, ';');
        std::getline(fields, scan, ';');
        std::getline(fields, reference, ';');
        Landmark landmark{narrowToWide(symbol), {}, {}};
        std::istringstream(scan) >> landmark.scan.X >> landmark.scan.Y;
        std::istringstream(reference) >> landmark.reference.X >> landmark.reference.Y;
        landmarks.push_back(landmark);
    }
    return landmarks;
}

// Image pixels with y down -> the canvas's pixels (lower-left origin, y up) -> world.
irr::core::vector2df toWorld(const CanvasNodeImpl& canvas, irr::core::vector2df pixel)
{
    return canvas.pixelToWorld({pixel.X, imageHeight - pixel.Y});
}

void placeMarkers(CanvasNodeImpl& canvas)
{
    // Two places on the scan whose map positions the morph should find.
    struct Marker {
        const wchar_t* symbol;
        irr::core::vector2df scan;
    };
    const Marker markers[] = {{L"Station", {447, 185}}, {L"Harbour", {262, 430}}};
    PointMarkerNode* node = canvas.getPointMarkerNode();
    for (unsigned k = 0; k < 2; ++k) {
        node->addMarker(toWorld(canvas, markers[k].scan));
        node->setSymbol(k, markers[k].symbol);
    }
    // A grid over the old town of the scan: three lines each way.
    std::vector<irr::core::line2df> lines;
    const irr::core::vector2df lowerLeft = toWorld(canvas, {300, 420}), upperRight = toWorld(canvas, {560, 160});
    for (int i = 0; i < 3; ++i) {
        const float x = lowerLeft.X + (upperRight.X - lowerLeft.X) * i / 2.0f;
        const float y = lowerLeft.Y + (upperRight.Y - lowerLeft.Y) * i / 2.0f;
        lines.emplace_back(x, lowerLeft.Y, x, upperRight.Y);
        lines.emplace_back(lowerLeft.X, y, upperRight.X, y);
    }
    canvas.getGridMarkerNode()->setLines(lines);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <examples folder> <positions file>\n", argv[0]);
        return 2;
    }
    const std::wstring folder = narrowToWide(argv[1]);
    const std::vector<Landmark> landmarks = readLandmarks(argv[2]);
    if (landmarks.size() < 3) {
        std::fprintf(stderr, "too few landmarks in %s\n", argv[2]);
        return 1;
    }
    PropertyStore::instance().setString(L"app.path", folder);
    PropertyStore::instance().setString(L"project.root", folder);
    if (!App::instance().init(irr::video::EDT_NULL))
        return 1;
    ImageSourceManager::instance().setSceneManager(App::instance().device()->getSceneManager());
    ImageSourceManager::instance().setProjectRoot(folder);

    int status = 1;
    {
        std::shared_ptr<CanvasNode> node = CanvasManager::instance().createCanvas();
        auto* canvas = dynamic_cast<CanvasNodeImpl*>(node.get());
        if (canvas) {
            canvas->setPixelSize({imageWidth, imageHeight});
            canvas->loadImage({folder, L"scan.png", ImageRequest::Source});
            canvas->loadImage({folder, L"reference.png", ImageRequest::Target});
            for (const Landmark& landmark : landmarks) {
                canvas->getControlPointNode()->addControlPoint(toWorld(*canvas, landmark.scan),
                                                               toWorld(*canvas, landmark.reference), landmark.symbol);
                SymbolRegistry::instance().addName(landmark.symbol);
            }
            placeMarkers(*canvas);
            canvas->refresh();
            CanvasManager::instance().relayout(nullptr);
            status = FlashySerializer().saveProject(folder + L"/example.xml") ? 0 : 1;
        }
    }
    CanvasManager::instance().releaseAll();
    ImageSourceManager::instance().setSceneManager(nullptr);
    App::instance().releaseDevice();
    if (status != 0)
        std::fprintf(stderr, "could not write %s/example.xml\n", argv[1]);
    return status;
}
