#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Look.hpp"
#include "engine/Raster.hpp"

namespace game::look {

using namespace engine::paint;

// Every picture the scenes name, drawn by code: the catalogue of sprites and of the animation
// controllers that flip between them. Painting happens on the CPU, at whatever pixel size the
// caller asks for, so the renderer can make each picture at the display's scale.
class SpriteArt {
  public:
    // An animation controller: the sprites it shows in turn.
    using Clip = engine::Pictures::Animation;

    using Entrance = engine::Pictures::Entrance;

    SpriteArt();

    // Paints sprite `name` to fill `out`; an unknown name paints the placeholder and gives false.
    // `pixelsPerWorldUnit` is the world scale of a scene sprite, or 0 for an interface picture:
    // the pellets keep their size in world units whatever rectangle a scene gives them.
    bool Paint(std::string_view name, Raster& out, float pixelsPerWorldUnit) const;
    [[nodiscard]] bool Knows(std::string_view name) const;
    [[nodiscard]] const Clip* Controller(std::string_view name) const;
    // The entrance a controller names, or null for a controller of frames.
    [[nodiscard]] const Entrance* EntranceOf(std::string_view name) const;
    // The frame of `clip` shown `elapsed` seconds after it started.
    [[nodiscard]] static const std::string& FrameAt(const Clip& clip, double elapsed);
    // The draw-time scale of a sprite that breathes at game time `time`; 1 for still ones.
    [[nodiscard]] static float Pulse(std::string_view name, double time);
    // True when the picture depends on the world scale passed to Paint.
    [[nodiscard]] static bool KeepsWorldSize(std::string_view name);
    // A loud magenta box, so a picture the catalogue lacks is never invisible.
    static void PaintPlaceholder(Raster& out);

    // The names the scenes use (animation frames excluded), for tools and tests.
    [[nodiscard]] const std::vector<std::string>& spriteNames() const noexcept { return names_; }
    [[nodiscard]] const std::vector<std::string>& controllerNames() const noexcept {
        return controllerNames_;
    }

  private:
    using Painter = std::function<void(Raster&, float)>;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    void AddHero();       // the pellets, the hero, its lives, its chomp and its death
    void AddGhosts();     // every ghost's walk, the frightened looks, the eyes and the arrows
    void AddInterface();  // the bonus items and the pictures of the pages
    void Add(std::string name, Painter painter, bool listed = true);
    void AddClip(std::string name, Clip clip);

    std::unordered_map<std::string, Painter, Hash, std::equal_to<>> painters_;
    std::unordered_map<std::string, Clip, Hash, std::equal_to<>> clips_;
    std::unordered_map<std::string, Entrance, Hash, std::equal_to<>> entrances_;
    std::vector<std::string> names_;
    std::vector<std::string> controllerNames_;
};

}  // namespace game::look
