/*
 * Turns the generator's 64-bit draws into an integer of a range, without bias.
 */
#include "engine/Random.hpp"

namespace engine {

std::int32_t Random::Range(std::int32_t minInclusive, std::int32_t maxExclusive) {
    // An empty range uses no draw, so the sequence stays put.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Widened first, since the full 32-bit range would overflow the subtraction.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw uniform; the standard distributions differ between libraries.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % span;
    std::uint64_t draw = Draw();
    // The limit is a multiple of span: for 10, the top six values are redrawn.
    while (draw >= limit) {
        draw = Draw();
    }
    return static_cast<std::int32_t>(static_cast<std::int64_t>(minInclusive) +
                                     static_cast<std::int64_t>(draw % span));
}

}  // namespace engine
