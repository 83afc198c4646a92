/*
 * Builds count anchors whose origins are uniform in [-0.5, 0.5) on each axis and whose
 * destinations lie within 0.05 of their origins, all drawn from the caller's generator.
 */
#include "bench/RandomAnchors.h"

std::vector<MorphAnchor> randomAnchors(int count, std::mt19937& random)
{
    std::uniform_real_distribution<double> position(-0.5, 0.5);
    std::uniform_real_distribution<double> pull(-0.05, 0.05);
    std::vector<MorphAnchor> anchors(static_cast<std::size_t>(count));
    for (MorphAnchor& anchor : anchors) {
        anchor.originX = position(random);
        anchor.originY = position(random);
        anchor.destX = anchor.originX + pull(random);
        anchor.destY = anchor.originY + pull(random);
    }
    return anchors;
}
