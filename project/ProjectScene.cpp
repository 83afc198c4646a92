#include "project/ProjectScene.h"

#include "app/ListAccessor.h"
#include "app/NamedAccess.h"
#include "app/ValueAccessor.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"
#include "canvas/ControlPointNode.h"
#include "canvas/MorphablePlane.h"
#include "markers/GridMarkerNode.h"
#include "markers/PointMarkerNode.h"
#include "project/ImageSourceManager.h"
#include "project/ProjectArchive.h"
#include "project/ProjectInfo.h"
#include "project/SymbolRegistry.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

static_assert(project_file::maxMeshVertices == static_cast<std::int64_t>(MorphablePlane::MaxVertices),
              "a project file accepts exactly the planes a canvas can build");

namespace {

using Line = irr::core::line2d<float>;
using Size = irr::core::dimension2d<int>;

template <class T>
T readValue(const NamedAccess& table, const wchar_t* name)
{
    ValueAccessor<T> accessor(table.find(name));
    return accessor.get_();
}

//! Element index of a list hook; a missing hook reads as an empty list.
template <class T>
class ListReader {
public:
    ListReader(const NamedAccess& table, const wchar_t* name)
        : accessor_(table.find(name))
    {
    }
    unsigned long size() { return accessor_.size_(); }
    T operator[](unsigned long index) { return accessor_.get_(index); }

private:
    ListAccessor<T> accessor_;
};

CanvasInfo collectCanvas(CanvasNode& canvas)
{
    const NamedAccess& table = canvas.getNamedAccess();
    CanvasInfo info;
    info.name = readValue<std::wstring>(table, L"source_image");
    info.image_file = readValue<std::wstring>(table, L"source_image_path");
    info.target_image_name = readValue<std::wstring>(table, L"target_image");
    info.target_image_file = readValue<std::wstring>(table, L"target_image_path");
    info.resolution = readValue<Size>(table, L"canvas_resolution");
    info.canvas_rect = readValue<irr::core::rect<float>>(table, L"canvas_rect");
    info.pixel_size = readValue<Size>(table, L"canvas_size");

    ListReader<Line> controls(table, L"control");
    ListReader<std::wstring> controlSymbols(table, L"control_symbol");
    for (unsigned long j = 0, count = controls.size(); j < count; ++j) {
        const Line edge = controls[j];
        info.control_list.push_back(ControlInfo{edge.start, edge.end, controlSymbols[j]});
    }

    ListReader<Line> markers(table, L"pmarker");
    ListReader<std::wstring> markerSymbols(table, L"pmarker_symbol");
    for (unsigned long j = 0, count = markers.size(); j < count; ++j)
        info.point_marker_list.push_back(PointMarkerInfo{markers[j].start, markerSymbols[j]});

    // One grid marker holding every line, written even without lines.
    ListReader<Line> lines(table, L"gmarker_lines");
    GridMarkerInfo grid;
    for (unsigned long j = 0, count = lines.size(); j < count; ++j)
        grid.edge_list.push_back(lines[j]);
    info.grid_marker_list.push_back(std::move(grid));
    return info;
}

//! The images a file names, each looked for once while the file is applied,
//! by the path as written: one "RES" line for one that cannot be loaded,
//! however many canvases use it.
using FileImages = std::map<std::wstring, std::shared_ptr<TextureProxy>>;

//! The image at path: loaded, or kept by name and path when it cannot be.
std::shared_ptr<TextureProxy> fileImage(FileImages& images, const std::wstring& projectDir, const std::wstring& path)
{
    std::shared_ptr<TextureProxy>& image = images[path];
    if (!image) {
        ImageSourceManager& sources = ImageSourceManager::instance();
        image = sources.loadImage(projectDir, path);
        if (!image)
            image = sources.keepMissing(projectDir, path);
    }
    return image;
}

void applyCanvas(const CanvasInfo& info, const std::wstring& projectDir, FileImages& images,
                 std::vector<std::shared_ptr<CanvasNode>>& created)
{
    const std::shared_ptr<CanvasNode> canvas = CanvasManager::instance().createCanvas();
    if (!canvas)
        return;
    created.push_back(canvas);
    const std::int64_t area = std::int64_t{info.pixel_size.Width} * info.pixel_size.Height;
    if (area < 1)
        canvas->setGeometry(info.canvas_rect, info.resolution);
    else
        canvas->setPixelSize(info.pixel_size);

    // A canvas saved without an image has nothing to look for; one whose image
    // is missing keeps its name and path for the next save.
    if (!info.image_file.empty())
        canvas->loadImage(ImageRequest{projectDir, info.image_file, ImageRequest::Source, true,
                                       fileImage(images, projectDir, info.image_file)});
    if (!info.target_image_file.empty())
        canvas->loadImage(ImageRequest{projectDir, info.target_image_file, ImageRequest::Target, true,
                                       fileImage(images, projectDir, info.target_image_file)});

    ControlPointNode* controls = canvas->getControlPointNode();
    for (const ControlInfo& control : info.control_list)
        controls->addControlPoint(control.origin, control.dest, control.symbol);

    PointMarkerNode* markers = canvas->getPointMarkerNode();
    unsigned k = 0;
    for (const PointMarkerInfo& marker : info.point_marker_list) {
        markers->addMarker(marker.position);
        markers->setSymbol(k++, marker.symbol);
    }

    for (const GridMarkerInfo& grid : info.grid_marker_list)
        canvas->getGridMarkerNode()->setLines(grid.edge_list);

    canvas->refresh();
}

//! Every symbol name info uses: its list's, its control points' and markers'.
std::vector<std::wstring> namesUsedBy(const ProjectInfo& info)
{
    std::vector<std::wstring> names;
    for (const SymbolInfo& symbol : info.symbol_list)
        names.push_back(symbol.name);
    for (const CanvasInfo& canvas : info.canvas_list) {
        for (const ControlInfo& control : canvas.control_list)
            names.push_back(control.symbol);
        for (const PointMarkerInfo& marker : canvas.point_marker_list)
            names.push_back(marker.symbol);
    }
    return names;
}

} // namespace

void collectProjectInfo(ProjectInfo& info)
{
    CanvasManager& canvases = CanvasManager::instance();
    const auto count = static_cast<irr::s32>(canvases.canvasCount());
    for (irr::s32 i = 0; i < count; ++i)
        if (CanvasNode* canvas = canvases.canvasAt(i))
            info.canvas_list.push_back(collectCanvas(*canvas));

    std::vector<std::wstring> names = SymbolRegistry::instance().names();
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (std::wstring& name : names)
        info.symbol_list.push_back(SymbolInfo{std::move(name)});

    const ImageSourceManager& images = ImageSourceManager::instance();
    for (const std::wstring& name : images.imageNames())
        info.image_list.push_back(ImageInfo{name, images.pathOf(name)});
    // Images a canvas or the file's list names but that could not be loaded stay listed.
    for (const std::shared_ptr<TextureProxy>& missing : images.missingImages()) {
        const auto listed = [&missing](const ImageInfo& image) { return image.path == missing->relative_path; };
        if (std::none_of(info.image_list.begin(), info.image_list.end(), listed))
            info.image_list.push_back(ImageInfo{missing->short_name, missing->relative_path});
    }
}

void applyProjectInfo(const ProjectInfo& info)
{
    SymbolRegistry& symbols = SymbolRegistry::instance();
    ImageSourceManager& images = ImageSourceManager::instance();
    const std::vector<std::wstring> symbolsBefore = symbols.names();
    const std::size_t imagesBefore = images.imageNames().size();
    std::vector<std::shared_ptr<CanvasNode>> created;
    std::vector<std::shared_ptr<TextureProxy>> listedMissing;
    FileImages fileImages;
    try {
        // Every name the file uses is known before the labels take theirs, so
        // the symbol list refreshes once, not once per new name.
        symbols.addNames(namesUsedBy(info));
        for (const CanvasInfo& canvas : info.canvas_list)
            applyCanvas(canvas, info.project_dir, fileImages, created);
        // An image the list names but that cannot be loaded stays listed,
        // as a loaded one no canvas uses would.
        for (const ImageInfo& image : info.image_list) {
            std::shared_ptr<TextureProxy> record = fileImage(fileImages, info.project_dir, image.path);
            if (images.find(record->unique_name) != record)
                listedMissing.push_back(std::move(record));
        }
    } catch (...) {
        // All or nothing: what this apply made goes, in the order that lets
        // each part go (the canvases hold their labels and images).
        for (const std::shared_ptr<CanvasNode>& canvas : created)
            CanvasManager::instance().removeCanvas(canvas.get());
        created.clear();
        fileImages.clear();
        listedMissing.clear();
        symbols.restoreNames(symbolsBefore);
        images.removeLoadedAfter(imagesBefore);
        throw;
    }
    images.holdMissing(listedMissing);
}
