#pragma once

// The scene <-> ProjectInfo. Both read and change the scene only through the
// canvas manager, the canvases' named hooks and their node operations.

struct ProjectInfo;

//! Appends every canvas of the canvas manager, in display order, to
//! info.canvas_list; then fills symbol_list (the registry's names, sorted and
//! unique) and image_list (every image source, in load order).
void collectProjectInfo(ProjectInfo& info);

//! Adds every symbol name info uses (one namesChanged_), then its canvases at
//! the end of the row (images taken from info.project_dir), then its images.
//! info must have passed
//! findProjectInfoFault.
void applyProjectInfo(const ProjectInfo& info);
