#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one seeded generator of a run: the same seed gives the same game.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : generator_(seed) {}

    // A uniformly drawn integer in [minInclusive, maxExclusive); minInclusive when the range is
    // empty.
    [[nodiscard]] std::int32_t Range(std::int32_t minInclusive, std::int32_t maxExclusive);

  private:
    std::mt19937_64 generator_;  // fixed algorithm, so draws are the same on every compiler
};

}  // namespace engine
