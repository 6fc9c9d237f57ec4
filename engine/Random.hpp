#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one seeded generator of a run: the same seed gives the same game.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) : generator_(seed), seed_(seed) {}

    void Seed(std::uint64_t seed) {
        generator_.seed(seed);
        seed_ = seed;
        draws_ = 0;
    }
    // The last seed, and the draws from the generator since: with none, the seed alone tells
    // every draw to come.
    [[nodiscard]] std::uint64_t seed() const noexcept { return seed_; }
    [[nodiscard]] std::uint64_t draws() const noexcept { return draws_; }

    // A uniformly drawn integer in [minInclusive, maxExclusive); minInclusive when the range is
    // empty.
    [[nodiscard]] std::int32_t Range(std::int32_t minInclusive, std::int32_t maxExclusive);

  private:
    std::uint64_t Draw() {
        ++draws_;
        return generator_();
    }

    std::mt19937_64 generator_;  // fixed algorithm, so draws are the same on every compiler
    std::uint64_t seed_;
    std::uint64_t draws_{0};
};

}  // namespace engine
