#pragma once

// The persistence structs of a project file. The scene is collected into them
// before a save and rebuilt from them after a load (project/ProjectScene.h);
// they live only for the length of one save or load. Each member's name is
// its XML element name; the class version is what the archive records, and
// older versions lack the members noted below (project/ProjectArchive.cpp).

#include <dimension2d.h>
#include <line2d.h>
#include <rect.h>
#include <vector2d.h>

#include <boost/serialization/version.hpp>

#include <string>
#include <vector>

struct ControlInfo {
    irr::core::vector2d<float> origin;
    irr::core::vector2d<float> dest;
    //! Stored from version 1 on.
    std::wstring symbol;
};

struct PointMarkerInfo {
    irr::core::vector2d<float> position;
    std::wstring symbol;
};

struct GridMarkerInfo {
    std::vector<irr::core::line2d<float>> edge_list;
};

struct SymbolInfo {
    std::wstring name;
};

struct ImageInfo {
    //! The image's unique name (not used on loading).
    std::wstring name;
    //! Written relative ("./...") under the project directory, else full; any
    //! relative path read ("imgs/a.png", "../b/a.png") is taken against it.
    std::wstring path;
};

struct CanvasInfo {
    //! Short name of the source image (not used on loading).
    std::wstring name;
    std::wstring image_file;
    //! Stored from version 3 on.
    std::wstring target_image_name;
    std::wstring target_image_file;
    //! World units.
    irr::core::rect<float> canvas_rect;
    //! Stored from version 2 on; 0 x 0 means "build from canvas_rect and resolution".
    irr::core::dimension2d<int> pixel_size{0, 0};
    irr::core::dimension2d<int> resolution{0, 0};
    std::vector<ControlInfo> control_list;
    std::vector<PointMarkerInfo> point_marker_list;
    std::vector<GridMarkerInfo> grid_marker_list;
};

struct ProjectInfo {
    //! In canvas display order.
    std::vector<CanvasInfo> canvas_list;
    std::vector<SymbolInfo> symbol_list;
    //! Stored from version 2 on.
    std::vector<ImageInfo> image_list;
    //! Not stored: the folder the project file really lies in (a link's
    //! target's), the base of every relative image path.
    std::wstring project_dir;
};

BOOST_CLASS_VERSION(ProjectInfo, 2)
BOOST_CLASS_VERSION(CanvasInfo, 3)
BOOST_CLASS_VERSION(ControlInfo, 1)
BOOST_CLASS_VERSION(PointMarkerInfo, 1)
BOOST_CLASS_VERSION(GridMarkerInfo, 0)
BOOST_CLASS_VERSION(SymbolInfo, 0)
BOOST_CLASS_VERSION(ImageInfo, 0)
