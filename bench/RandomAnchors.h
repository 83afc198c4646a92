#pragma once

#include "canvas/ThinPlateSplineMorpher.h"

#include <random>
#include <vector>

//! count anchors spread over the unit canvas, each pulled a little aside.
std::vector<MorphAnchor> randomAnchors(int count, std::mt19937& random);
