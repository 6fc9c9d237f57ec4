#pragma once

// Shared pieces of the SDL backend tests: an engine with scenes built by lambdas, SDL's
// headless drivers, and libpng reading back the PNG files the backend writes.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Decodes a PNG file to RGBA with libpng; fails the test on anything libpng refuses.
inline Picture ReadPng(const std::vector<std::uint8_t>& file) {
    Picture pic;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        ADD_FAILURE() << "not a PNG: " << image.message;
        return pic;
    }
    image.format = PNG_FORMAT_RGBA;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    pic.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << "the PNG does not decode: " << image.message;
        pic = Picture{};
    }
    png_image_free(&image);
    return pic;
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace sdltest
