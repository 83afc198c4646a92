#pragma once

// Project files: ProjectInfo <-> the wide XML archive of Boost Serialization,
// and the checks a read ProjectInfo must pass before it may reach the scene.
// Independent of the engine and the scene, so the fuzzer links it alone.

#include "canvas/CanvasLimits.h"
#include "project/ProjectInfo.h"

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>

//! Why a project file is refused after the archive itself read it (or why a
//! collected project must not be written).
class ProjectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace project_file {

constexpr std::int64_t maxMeshVertices = canvas_limits::maxMeshVertices;
constexpr std::int64_t maxPixelArea = canvas_limits::maxPixelArea;

} // namespace project_file

//! Writes info as the root item "project" of a wide XML archive (flags 0: the
//! header, the closing root element once the archive is finished). Throws
//! what the archive throws; the caller checks the stream afterwards.
void writeProjectArchive(std::wostream& stream, const ProjectInfo& info);

//! Reads a whole project file (its UTF-8 bytes) into info (project_dir is
//! left empty); info is untouched when it throws. Throws
//! boost::archive::archive_exception for what the archive refuses (signature,
//! versions, malformed or missing elements) and ProjectFileError for a list
//! that claims more items than the rest of the file could hold. Accepts
//! archive versions up to the library's own (older files say 7) and a file
//! without the closing root element.
void readProjectArchive(const std::string& bytes, ProjectInfo& info);

//! The first reason why info cannot be written or rebuilt, or "": a
//! coordinate beyond canvas_limits::maxCoordinate (or not finite), a pixel
//! size canvas_limits::canvasSizeFault refuses, a resolution below 1 x 1 or
//! over maxMeshVertices vertices, more than maxControlPoints control points
//! on a canvas, more than maxProjectMeshVertices vertices in all, or a symbol
//! name over maxSymbolNameLength.
//! Canvases are counted from 1 in the text.
std::string findProjectInfoFault(const ProjectInfo& info);
