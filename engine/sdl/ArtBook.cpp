#include "engine/sdl/ArtBook.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/sdl/MazeArt.hpp"

namespace engine::sdl {

namespace {
constexpr std::uint64_t kForgetAfter = 600;  // frames unused before a texture is freed
}

ArtBook::ArtBook(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0) {
        const int side = std::min(info.max_texture_width, info.max_texture_height);
        if (side > 0) {
            maxSize_ = side;
        }
    }
}

ArtBook::~ArtBook() {
    Clear();
}

void ArtBook::Clear() {
    for (auto& [key, entry] : cache_) {
        SDL_DestroyTexture(entry.texture);
    }
    cache_.clear();
}

void ArtBook::EndFrame() {
    ++frame_;
    if (frame_ % 120 != 0) {
        return;
    }
    std::erase_if(cache_, [this](auto& item) {
        if (frame_ - item.second.lastUsed <= kForgetAfter) {
            return false;
        }
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
}

const ArtBook::Entry* ArtBook::Find(const std::string& key) {
    const auto it = cache_.find(key);
    if (it == cache_.end()) {
        return nullptr;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

SDL_Texture* ArtBook::Remember(std::string key, SDL_Texture* texture, int columns, int rows) {
    if (texture != nullptr) {
        cache_[std::move(key)] = Entry{texture, frame_, columns, rows};
    }
    return texture;
}

SDL_Texture* ArtBook::Upload(const Raster& raster) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, raster.width(), raster.height());
    if (t == nullptr) {
        return nullptr;
    }
    const auto pixels = raster.ToArgb();
    SDL_UpdateTexture(t, nullptr, pixels.data(), raster.width() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

SDL_Texture* ArtBook::Sprite(std::string_view name, int width, int height,
                             float pixelsPerWorldUnit) {
    width = std::clamp(width, 1, maxSize_);
    height = std::clamp(height, 1, maxSize_);
    const bool world = SpriteArt::KeepsWorldSize(name) && pixelsPerWorldUnit > 0.0f;
    std::string key(name);
    key += '@' + std::to_string(width) + 'x' + std::to_string(height);
    if (world) {
        key += '/' + std::to_string(std::lround(pixelsPerWorldUnit * 10.0f));
    }
    if (const Entry* e = Find(key)) {
        return e->texture;
    }
    Raster raster(width, height);
    art_.Paint(name, raster, world ? pixelsPerWorldUnit : 0.0f);
    return Remember(std::move(key), Upload(raster));
}

ArtBook::MazeTexture ArtBook::Maze(const std::string& grid, bool white, float pixelsPerCell) {
    const std::string base = "maze#" + std::to_string(std::hash<std::string>{}(grid)) + '@' +
                             std::to_string(std::lround(pixelsPerCell * 100.0f));
    const std::string key = base + (white ? "/white" : "/blue");
    if (const Entry* e = Find(key)) {
        return {e->texture, e->columns, e->rows};
    }
    const MazeArt maze(grid);
    if (maze.columns() == 0 || maze.rows() == 0) {
        return {};
    }
    const int cols = maze.columns(), rows = maze.rows();
    const float cells = static_cast<float>(std::max(cols, rows) + 2 * kMazeMargin);
    pixelsPerCell = std::min(pixelsPerCell, static_cast<float>(maxSize_) / cells);
    // Both looks at once: the white one is wanted in the middle of play, when a pause to trace
    // the maze would show.
    const MazeArt::Looks looks = maze.Paint(pixelsPerCell, kMazeMargin);
    SDL_Texture* blue = Remember(base + "/blue", Upload(looks.blue), cols, rows);
    SDL_Texture* other = Remember(base + "/white", Upload(looks.white), cols, rows);
    return {white ? other : blue, cols, rows};
}

}  // namespace engine::sdl
