/*
 * Picks a frame from elapsed time; `clip.frames` must not be empty. Half a second at 12 fps gives
 * 6, so four frames loop to 2 or hold at 3.
 */
#include "engine/Look.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

const std::string& Pictures::FrameAt(const Animation& clip, double elapsed) {
    const auto n = static_cast<long long>(clip.frames.size());
    auto i = static_cast<long long>(std::floor(std::max(elapsed, 0.0) * clip.fps));
    i = clip.loop ? i % n : std::min(i, n - 1);
    return clip.frames[static_cast<std::size_t>(i)];
}

}  // namespace engine
