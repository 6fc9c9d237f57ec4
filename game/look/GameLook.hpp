/*
 * Declares the bridge between a backend and this game's own painters and sound bank. A backend
 * holds a GameLook and reaches the pictures through it, while clips and the icon are made anew on
 * request. The maze sits apart from the ordinary sprites: GridOf tells which sprite names stand
 * for it, GridData names the grid, and the grid calls then turn that grid's text into pictures.
 */
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Look.hpp"
#include "game/look/SpriteArt.hpp"

namespace game::look {

// This game's pictures, for a backend: the sprite catalogue and the maze traced from a grid.
class GamePictures final : public engine::Pictures {
  public:
    bool Paint(std::string_view name, Raster& out, float pixelsPerWorldUnit) const override;
    [[nodiscard]] bool Has(std::string_view name) const override;
    [[nodiscard]] bool KeepsWorldSize(std::string_view name) const override;
    [[nodiscard]] const Animation* Controller(std::string_view name) const override;
    // The names fill SheetPictures by position, so their order must follow the order of its
    // fields; swapping two would compile and show the wrong picture.
    [[nodiscard]] SheetPictures Sheet() const override {
        return {"panel",     "button",     "buttonDown", "buttonLit",
                "focusRing", "momentRing", "momentFlash"};
    }
    [[nodiscard]] const Entrance* EntranceOf(std::string_view controller) const override;
    [[nodiscard]] float Pulse(std::string_view name, double time) const override;
    [[nodiscard]] GridLook GridOf(std::string_view sprite) const override;
    // The maze's grid, as the scene loader keeps it.
    [[nodiscard]] std::string_view GridData() const override { return "maze"; }
    [[nodiscard]] std::pair<int, int> GridCells(std::string_view grid) const override;
    [[nodiscard]] GridPictures PaintGrid(std::string_view grid, float pixelsPerCell,
                                         int margin) const override;
    [[nodiscard]] std::unique_ptr<GridPainting> StartGrid(std::string_view grid,
                                                          float pixelsPerCell,
                                                          int margin) const override;

    // The reference points into this object and must not outlive it.
    [[nodiscard]] const SpriteArt& art() const noexcept { return art_; }

  private:
    SpriteArt art_;
};

// The look and sound the programs hand to the backend.
class GameLook final : public engine::Look {
  public:
    // Hands out the same member on each call, so the reference holds as long as this GameLook
    // does.
    [[nodiscard]] const engine::Pictures& pictures() const noexcept override { return pictures_; }
    [[nodiscard]] std::unique_ptr<const engine::Clips> MakeClips() const override;
    [[nodiscard]] std::unique_ptr<engine::ClipMaking> StartClips() const override;
    [[nodiscard]] std::vector<std::uint8_t> Icon(int size) const override;

  private:
    GamePictures pictures_;
};

}  // namespace game::look
