#pragma once

// Shared pieces of the SDL backend tests: an engine with scenes built by lambdas, SDL's
// headless drivers, and a reader for the PNG files the backend writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "game/look/GameLook.hpp"

namespace sdltest {

// The game's look, made once for every test that draws or plays it.
inline const game::look::GameLook& Look() {
    static const game::look::GameLook look;
    return look;
}

// Headless drivers; set before SDL starts, so every test behaves the same on any machine.
inline void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

class LambdaSource final : public engine::SceneSource {
  public:
    std::function<void(engine::Scene&)> build;

    std::unique_ptr<engine::Scene> Build(std::string_view name, int buildIndex,
                                         engine::Engine& engine, std::string&) override {
        auto scene = std::make_unique<engine::Scene>(std::string(name), buildIndex, engine);
        if (build) {
            build(*scene);
        }
        return scene;
    }
};

// An engine showing one scene built by `build`.
struct World {
    explicit World(std::function<void(engine::Scene&)> build) {
        source.build = std::move(build);
        engine.scenes().SetSource(&source);
        std::string error;
        EXPECT_TRUE(engine.scenes().LoadNow("Test", error)) << error;
    }
    engine::Scene& scene() { return *engine.activeScene(); }

    LambdaSource source;
    engine::Engine engine{engine::Services{}};
};

// A decoded RGBA picture.
struct Picture {
    int width{0};
    int height{0};
    std::vector<std::uint8_t> rgba;

    [[nodiscard]] const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

inline std::uint32_t Big32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Reads a PNG made of stored deflate blocks, RGBA, no filters (what PngWriter writes); fails
// the test on anything else.
inline Picture ReadStoredPng(const std::vector<std::uint8_t>& file) {
    Picture pic;
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_GE(file.size(), 8u);
    EXPECT_TRUE(std::equal(signature, signature + 8, file.begin()));
    std::vector<std::uint8_t> z;
    std::size_t pos = 8;
    while (pos + 12 <= file.size()) {
        const std::uint32_t n = Big32(&file[pos]);
        const std::string type(file.begin() + static_cast<long>(pos) + 4,
                               file.begin() + static_cast<long>(pos) + 8);
        const std::uint8_t* data = &file[pos + 8];
        if (type == "IHDR") {
            pic.width = static_cast<int>(Big32(data));
            pic.height = static_cast<int>(Big32(data + 4));
            EXPECT_EQ(data[8], 8);
            EXPECT_EQ(data[9], 6);
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + n);
        }
        pos += 12 + n;
    }
    EXPECT_EQ(pos, file.size());
    std::vector<std::uint8_t> raw;
    std::size_t at = 2;  // past the zlib header
    bool last = false;
    while (!last && at + 5 <= z.size()) {
        last = (z[at] & 1) != 0;
        EXPECT_EQ(z[at] & 6, 0) << "only stored blocks are expected";
        const unsigned len = z[at + 1] | z[at + 2] << 8;
        const unsigned nlen = z[at + 3] | z[at + 4] << 8;
        EXPECT_EQ(len, ~nlen & 0xFFFFu);
        raw.insert(raw.end(), z.begin() + static_cast<long>(at) + 5,
                   z.begin() + static_cast<long>(at + 5 + len));
        at += 5 + len;
    }
    EXPECT_TRUE(last);
    const std::size_t stride = static_cast<std::size_t>(pic.width) * 4 + 1;
    EXPECT_EQ(raw.size(), stride * static_cast<std::size_t>(pic.height));
    for (int y = 0; y < pic.height && raw.size() >= stride * pic.height; ++y) {
        EXPECT_EQ(raw[y * stride], 0);
        pic.rgba.insert(pic.rgba.end(), raw.begin() + static_cast<long>(y * stride + 1),
                        raw.begin() + static_cast<long>((y + 1) * stride));
    }
    return pic;
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace sdltest
