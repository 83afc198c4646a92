#pragma once

// The scene <-> ProjectInfo. Both read and change the scene only through the
// canvas manager, the canvases' named hooks and their node operations.

struct ProjectInfo;

//! Appends every canvas of the canvas manager, in display order, to
//! info.canvas_list; then fills symbol_list (the registry's names, sorted and
//! unique) and image_list (every image source, in load order, then the
//! missing images the canvases keep).
void collectProjectInfo(ProjectInfo& info);

//! Adds every symbol name info uses (one namesChanged_), then its canvases at
//! the end of the row (every relative image path taken against
//! info.project_dir; each path looked for once, a missing one logged once and
//! kept by name and path), then its images. info must have passed
//! findProjectInfoFault. All or nothing: when anything throws, the canvases,
//! symbols and images it added are gone again before the exception goes on.
void applyProjectInfo(const ProjectInfo& info);
