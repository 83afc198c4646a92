// Draws control-point collections, a point marker and an information board through CanvasAttributeRenderer on an
// OpenGL window and saves the frame, for control_points_render.sh to look at.
// The layout is fixed: an orthographic camera shows world (0, 0)-(1280, 1024)
// on the 1280 x 1024 window, so world (x, y) lands on pixel (x, 1024 - y); the
// node drawing the collections sits at world (100, 50), and every point below
// is given in its local coordinates.
//
// Usage: velmo_control_point_render <out.png>

#include "markers/CanvasAttributeRenderer.h"
#include "canvas/InformatinBoard.h"
#include "markers/ControlPointCollection.h"
#include "markers/PointMarkerCollection.h"
#include "platform/EngineDevice.h"
#include "platform/ScreenImage.h"

#include <ICameraSceneNode.h>
#include <IImage.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SIrrCreationParameters.h>


#include <cstdio>
#include <memory>
#include <vector>

namespace {

using irr::core::vector2df;

//! Draws its collections the way the control-point node does.
class CollectionsNode : public irr::scene::ISceneNode {
public:
    CollectionsNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
        : irr::scene::ISceneNode(parent, manager, 8, irr::core::vector3df(100, 50, 0))
    {
        box_.reset(irr::core::vector3df(-2000, -2000, -1));
        box_.addInternalPoint(irr::core::vector3df(2000, 2000, 1));
    }
    void OnRegisterSceneNode() override
    {
        if (IsVisible)
            SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_TRANSPARENT);
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override
    {
        CanvasAttributeRenderer renderer(SceneManager, AbsoluteTransformation);
        for (ControlPointCollection& collection : collections_)
            collection.Accept(renderer);
        markers_.Accept(renderer);
        board_.Accept(renderer);
    }
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

    std::vector<ControlPointCollection> collections_;
    PointMarkerCollection markers_;
    InformatinBoard board_;

private:
    irr::core::aabbox3df box_;
};

void addPoint(ControlPointCollection& collection, vector2df origin, vector2df dest, irr::u8 flags)
{
    auto point = std::make_shared<ControlPointAttribute>();
    point->origin = origin;
    point->dest = dest;
    point->flags = flags;
    collection.elements_.push_back(point);
}

void fill(CollectionsNode& node)
{
    node.collections_.resize(3);
    // Everything shown, origins coloured: selected, picked, normal.
    ControlPointCollection& all = node.collections_[0];
    all.visibleParts = ControlPointCollection::Origins | ControlPointCollection::Destinations |
                       ControlPointCollection::Edges;
    addPoint(all, {100, 750}, {300, 750}, ControlPointAttribute::Selected);
    addPoint(all, {100, 550}, {300, 550}, ControlPointAttribute::Picked);
    addPoint(all, {100, 350}, {300, 350}, 0);
    // Destinations and edges, destinations coloured.
    ControlPointCollection& dests = node.collections_[1];
    dests.visibleParts = ControlPointCollection::Destinations | ControlPointCollection::Edges;
    addPoint(dests, {600, 750}, {800, 750}, ControlPointAttribute::Selected);
    addPoint(dests, {600, 550}, {800, 550}, 0);
    // Edges only.
    ControlPointCollection& edges = node.collections_[2];
    edges.visibleParts = ControlPointCollection::Edges;
    addPoint(edges, {600, 350}, {800, 350}, 0);
    addPoint(edges, {1000, 350}, {1000, 350}, 0); // no length: nothing at all
    // A point marker: its arrow runs from the marker to the mapped point.
    PointMarker& marker = node.markers_.addPointMarker();
    marker.point = vector2df(100, 150);
    marker.mapped = vector2df(300, 150);
    // An information board over the box (500, 100)-(900, 250): captions from
    // its lower-left corner, keys and values from its upper-right one.
    InformatinBoard& board = node.board_;
    board.box_ = irr::core::aabbox3df(500, 100, 0, 900, 250, 0);
    board.captions_[0] = L"B:";
    board.captions_[1] = L"T:";
    board.captions_[2] = L"M:";
    board.opacities_[0] = board.opacities_[1] = board.opacities_[2] = 0.f;
    board.list_.emplace_back(L"0. A", L"1, 2");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(1280, 1024);
    params.Bits = 32;
    const platform::EngineRef<irr::IrrlichtDevice> device = platform::createEngineDevice(params);
    if (!device) {
        std::fprintf(stderr, "no OpenGL device\n");
        return 1;
    }
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* scene = device->getSceneManager();

    irr::scene::ICameraSceneNode* camera =
        scene->addCameraSceneNode(nullptr, irr::core::vector3df(640, 512, -100), irr::core::vector3df(640, 512, 0));
    irr::core::matrix4 projection;
    projection.buildProjectionMatrixOrthoLH(1280, 1024, 1, 1000);
    camera->setProjectionMatrix(projection, true);

    CollectionsNode* node = new CollectionsNode(scene->getRootSceneNode(), scene);
    fill(*node);
    node->drop();

    irr::video::IImage* shot = nullptr;
    if (device->run()) {
        driver->beginScene(true, true, irr::video::SColor(0xff646464));
        scene->drawAll();
        shot = platform::captureScreenImage(driver);
        driver->endScene();
    }
    int result = 1;
    if (shot && driver->writeImageToFile(shot, argv[1]))
        result = 0;
    else
        std::fprintf(stderr, "cannot write the screenshot\n");
    if (shot)
        shot->drop();
    return result;
}
