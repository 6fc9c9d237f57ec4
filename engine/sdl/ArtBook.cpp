/*
 * Paints pictures into rasters, uploads them as SDL textures and caches these by what was drawn
 * and at what size. A sprite is painted on the spot when its key is missing. A maze can be traced
 * ahead on another thread by PrepareMaze; Maze then collects the result and does the upload
 * itself, so worker threads never touch SDL or the caches. Every hit stamps the entry with the
 * current frame number, which EndFrame advances and uses to find stale textures. The book owns its
 * textures, so a returned pointer holds only until Clear or EndFrame frees it.
 */
#include "engine/sdl/ArtBook.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Parallel.hpp"

namespace engine::sdl {

namespace {
constexpr std::uint64_t kForgetAfter = 600;  // frames unused before a texture is freed
}

ArtBook::ArtBook(SDL_Renderer* renderer, const Pictures& pictures)
    : renderer_(renderer), art_(&pictures) {
    // With no renderer, a failed query or a reported size of 0, maxSize_ keeps its default.
    SDL_RendererInfo info{};
    if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0) {
        const int side = std::min(info.max_texture_width, info.max_texture_height);
        if (side > 0) {
            maxSize_ = side;
        }
    }
}

// The renderer must still exist at this point, because destroying an SDL renderer frees its
// textures too.
ArtBook::~ArtBook() {
    Clear();
}

void ArtBook::Clear() {
    tracing_.clear();  // waits for any tracing still running
    for (auto& [key, entry] : sprites_) {
        SDL_DestroyTexture(entry.texture);
    }
    for (auto& [key, entry] : mazes_) {
        SDL_DestroyTexture(entry.texture);
    }
    sprites_.clear();
    mazes_.clear();
}

void ArtBook::EndFrame() {
    ++frame_;
    // Stale textures are looked for only every 120 frames, so one goes 601 to 720 frames after its
    // last use: last used in frame 119 it is freed at 720, and so is one last used in frame 0.
    if (frame_ % 120 != 0) {
        return;
    }
    const auto stale = [this](auto& item) {
        if (frame_ - item.second.lastUsed <= kForgetAfter) {
            return false;
        }
        // The texture is destroyed just before erase_if drops its entry, so no freed pointer stays
        // in the map.
        SDL_DestroyTexture(item.second.texture);
        return true;
    };
    std::erase_if(sprites_, stale);
    std::erase_if(mazes_, stale);
}

std::size_t ArtBook::SpriteKeyHash::operator()(const SpriteProbe& k) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(k.name);
    for (const long v : {static_cast<long>(k.width), static_cast<long>(k.height), k.worldScale}) {
        // Multiplying between the fields makes their order count, so that 20 x 30 and 30 x 20
        // normally hash apart. Keys and probes both come through here, as a lookup by probe needs
        // equal hashes for equal values.
        h = h * 1000003u ^ static_cast<std::size_t>(v);
    }
    return h;
}

SDL_Texture* ArtBook::Upload(const paint::Raster& raster) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, raster.width(), raster.height());
    if (t == nullptr) {
        return nullptr;
    }
    // The last argument is the length of a row in bytes, at four bytes a pixel: 400 for a raster
    // 100 wide.
    SDL_UpdateTexture(t, nullptr, raster.argb().data(), raster.width() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

SDL_Texture* ArtBook::Sprite(std::string_view name, int width, int height,
                             float pixelsPerWorldUnit) {
    // Only pictures that keep their world size depend on the scale. The others use 0 in the key,
    // so one texture serves them at every scale.
    const bool world = art_->KeepsWorldSize(name) && pixelsPerWorldUnit > 0.0f;
    // The key holds the clamped size, which is also the size painted: a width of 0 becomes 1.
    // Scales are told apart by tenths, so 12.34 and 12.3 both give 123 and share the texture
    // painted first.
    const SpriteProbe probe{name, std::clamp(width, 1, maxSize_), std::clamp(height, 1, maxSize_),
                            world ? std::lround(pixelsPerWorldUnit * 10.0f) : 0L};
    if (const auto it = sprites_.find(probe); it != sprites_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    paint::Raster raster(probe.width, probe.height);
    art_->Paint(name, raster, world ? pixelsPerWorldUnit : 0.0f);
    SDL_Texture* texture = Upload(raster);
    // A failed upload is not cached, so the next call paints and tries again.
    if (texture != nullptr) {
        sprites_.emplace(SpriteKey{std::string(name), probe.width, probe.height, probe.worldScale},
                         Entry{texture, frame_});
    }
    return texture;
}

// The scale counts in hundredths of a pixel: 23.456 gives the grid's hash followed by @2346. Maze
// adds the look to this base.
std::string ArtBook::MazeKey(const std::string& grid, float pixelsPerCell) const {
    return std::to_string(std::hash<std::string>{}(grid)) + '@' +
           std::to_string(std::lround(pixelsPerCell * 100.0f));
}

// Both looks at once: the white one is wanted in the middle of play, when a pause to trace the
// maze would show.
ArtBook::Traced ArtBook::Trace(const std::string& grid, float pixelsPerCell) const {
    const auto [columns, rows] = art_->MazeCells(grid);
    Traced out{Pictures::MazePictures{paint::Raster(1, 1), paint::Raster(1, 1)}, columns, rows};
    if (columns == 0 || rows == 0) {
        return out;
    }
    // The longer side with its margins must fit in one texture. A grid of 28 x 31 cells needs 33,
    // so with a limit of 4096 a cell gets at most about 124 pixels.
    const float cells = static_cast<float>(std::max(columns, rows) + 2 * kMazeMargin);
    out.looks = art_->PaintMaze(grid, std::min(pixelsPerCell, static_cast<float>(maxSize_) / cells),
                                kMazeMargin);
    return out;
}

void ArtBook::PrepareMaze(const std::string& grid, float pixelsPerCell) {
    std::string base = MazeKey(grid, pixelsPerCell);
    if (mazes_.contains(base + "/blue") || tracing_.contains(base)) {
        return;
    }
    tracing_.emplace(std::move(base),
                     RunAside([this, grid, pixelsPerCell] { return Trace(grid, pixelsPerCell); }));
}

ArtBook::MazeTexture ArtBook::Maze(const std::string& grid, bool white, float pixelsPerCell) {
    const std::string base = MazeKey(grid, pixelsPerCell);
    const std::string key = base + (white ? "/white" : "/blue");
    if (const auto it = mazes_.find(key); it != mazes_.end()) {
        it->second.lastUsed = frame_;
        return {it->second.texture, it->second.columns, it->second.rows};
    }
    Traced traced{Pictures::MazePictures{paint::Raster(1, 1), paint::Raster(1, 1)}, 0, 0};
    if (const auto it = tracing_.find(base); it != tracing_.end()) {
        // This blocks until the trace is done. A future gives its result only once, so its entry
        // is erased straight away.
        traced = it->second.get();
        tracing_.erase(it);
    } else {
        traced = Trace(grid, pixelsPerCell);
    }
    const int cols = traced.columns, rows = traced.rows;
    if (cols == 0 || rows == 0) {
        return {};
    }
    SDL_Texture* blue = Upload(traced.looks.blue);
    SDL_Texture* other = Upload(traced.looks.white);
    if (blue != nullptr) {
        mazes_[base + "/blue"] = Entry{blue, frame_, cols, rows};
    }
    if (other != nullptr) {
        mazes_[base + "/white"] = Entry{other, frame_, cols, rows};
    }
    return {white ? other : blue, cols, rows};
}

}  // namespace engine::sdl
