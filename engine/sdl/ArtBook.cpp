/*
 * Supplies SDL textures for named pictures and traced grids, painting each at the size asked and
 * caching it until it goes unused. A scene lists what it needs through Prepare and PrepareGrid,
 * StartPainting hands the pictures to threads, and Collect turns finished rasters into textures,
 * or in one-thread mode paints in short bands between frames. Sprite and Grid take whatever stage
 * the work has reached and finish it on the spot. Worker threads produce only rasters; textures
 * are made on the calling thread. ReleaseKept comes before the next scene's requests, and EndFrame
 * runs the clock for freeing textures.
 */
#include "engine/sdl/ArtBook.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/Parallel.hpp"

namespace engine::sdl {

namespace {
constexpr std::uint64_t kForgetAfter = 600;  // frames unused before a texture is freed
}

// Keeps a pointer to `pictures`, which must outlive this object and its threads.
ArtBook::ArtBook(SDL_Renderer* renderer, const Pictures& pictures, bool oneThread)
    : renderer_(renderer), art_(&pictures), gridData_(pictures.GridData()), oneThread_(oneThread) {
    SDL_RendererInfo info{};
    if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0) {
        // One number bounds both sides of a texture, so the smaller limit counts: 8192 by 4096
        // gives 4096. A renderer that reports 0 leaves the default in place.
        const int side = std::min(info.max_texture_width, info.max_texture_height);
        if (side > 0) {
            maxSize_ = side;
        }
    }
}

// Must run while the renderer still lives, since destroying an SDL renderer frees its textures
// too.
ArtBook::~ArtBook() {
    Clear();
}

void ArtBook::Clear() {
    // The tracing tasks use this object, so they have to end before anything they read goes away.
    tracing_.clear();  // waits for any tracing still running
    queued_.clear();
    gridsQueued_.clear();
    inHand_.reset();
    painting_.clear();
    painters_.clear();  // waits for the painting threads
    for (auto& [key, entry] : sprites_) {
        SDL_DestroyTexture(entry.texture);
    }
    for (auto& [key, entry] : grids_) {
        SDL_DestroyTexture(entry.texture);
    }
    sprites_.clear();
    grids_.clear();
}

void ArtBook::EndFrame() {
    ++frame_;
    // The sweep runs on every 120th frame, so a texture goes 601 to 720 frames after its last use:
    // last used in frame 119 it is freed at 720, last used in frame 120 at 840.
    if (frame_ % 120 != 0) {
        return;
    }
    // Only futures that are already done are dropped; destroying the future of a running
    // std::async task would stall the frame until it ended.
    std::erase_if(painters_, [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // Destroys the texture as it answers true, so it may be used only where that answer also
    // erases the entry.
    const auto stale = [this](auto& item) {
        if (item.second.kept || frame_ - item.second.lastUsed <= kForgetAfter) {
            return false;
        }
        SDL_DestroyTexture(item.second.texture);
        return true;
    };
    std::erase_if(sprites_, stale);
    std::erase_if(grids_, stale);
}

// Multiplying before each xor makes the order of the values count, so 32 by 64 and 64 by 32
// normally hash apart.
std::size_t ArtBook::SpriteKeyHash::operator()(const SpriteProbe& k) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(k.name);
    for (const long v : {static_cast<long>(k.width), static_cast<long>(k.height), k.worldScale}) {
        h = h * 1000003u ^ static_cast<std::size_t>(v);
    }
    return h;
}

// The caller owns the returned texture; null means SDL could not create it.
SDL_Texture* ArtBook::Upload(const paint::Raster& raster) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, raster.width(), raster.height());
    if (t == nullptr) {
        return nullptr;
    }
    // The pitch is in bytes, four to an ARGB pixel: a raster 100 wide has rows of 400.
    SDL_UpdateTexture(t, nullptr, raster.argb().data(), raster.width() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

// Every lookup goes through here, so that equal requests meet at one key. The scale is keyed in
// tenths: 48.0 and 48.04 both give 480 and share a texture. A picture that does not keep its world
// size gets 0 and is shared across all scales.
ArtBook::SpriteProbe ArtBook::ProbeOf(std::string_view name, int width, int height,
                                      float pixelsPerWorldUnit, float& paintScale) const {
    const bool world = art_->KeepsWorldSize(name) && pixelsPerWorldUnit > 0.0f;
    paintScale = world ? pixelsPerWorldUnit : 0.0f;
    return SpriteProbe{name, std::clamp(width, 1, maxSize_), std::clamp(height, 1, maxSize_),
                       world ? std::lround(pixelsPerWorldUnit * 10.0f) : 0L};
}

// Files the texture as used in this frame. After a failed upload nothing is stored, so the next
// request paints the picture again.
SDL_Texture* ArtBook::Keep(SpriteKey key, const paint::Raster& raster, bool kept) {
    SDL_Texture* texture = Upload(raster);
    if (texture != nullptr) {
        sprites_.emplace(std::move(key), Entry{texture, frame_, 0, 0, kept});
    }
    return texture;
}

// Tries the cheapest source first: the cache, the picture in hand, one prepared or queued, and
// last a fresh painting. It may therefore block for as long as a whole picture takes.
SDL_Texture* ArtBook::Sprite(std::string_view name, int width, int height,
                             float pixelsPerWorldUnit) {
    float paintScale = 0.0f;
    const SpriteProbe probe = ProbeOf(name, width, height, pixelsPerWorldUnit, paintScale);
    if (const auto it = sprites_.find(probe); it != sprites_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    if (InHandIs(probe)) {
        FinishInHand();  // half painted: the rest now
        if (const auto it = sprites_.find(probe); it != sprites_.end()) {
            it->second.lastUsed = frame_;
            return it->second.texture;
        }
    }
    paint::Raster raster(probe.width, probe.height);
    const bool prepared = TakePrepared(probe, raster);
    if (!prepared) {
        art_->Paint(name, raster, paintScale);
    }
    // A prepared picture is kept until ReleaseKept; one painted only on demand may be swept once
    // it falls idle.
    return Keep(SpriteKey{std::string(name), probe.width, probe.height, probe.worldScale}, raster,
                prepared);
}

// Paints nothing itself: it marks work already done or under way as wanted, or queues a request.
// Each key is queued at most once, which StartPainting relies on when it files one future per key.
void ArtBook::Prepare(std::string_view name, int width, int height, float pixelsPerWorldUnit,
                      bool soon) {
    float paintScale = 0.0f;
    const SpriteProbe probe = ProbeOf(name, width, height, pixelsPerWorldUnit, paintScale);
    if (const auto it = sprites_.find(probe); it != sprites_.end()) {
        it->second.kept = true;
        return;
    }
    if (InHandIs(probe)) {
        inHand_->kept = true;
        return;
    }
    // Needs no mark, for Collect and Sprite both keep whatever comes out of `painting_`.
    if (painting_.contains(probe)) {
        return;
    }
    const auto queued = std::find_if(queued_.begin(), queued_.end(), [&probe](const Request& r) {
        return SpriteKeyEqual::Same(probe.name, probe.width, probe.height, probe.worldScale, r.key);
    });
    if (queued != queued_.end()) {
        // A later call can raise a request's urgency but never lower it.
        queued->soon = queued->soon || soon;
        return;
    }
    queued_.push_back(
        Request{SpriteKey{std::string(name), probe.width, probe.height, probe.worldScale},
                paintScale, soon});
}

bool ArtBook::InHandIs(const SpriteProbe& probe) const {
    return inHand_ && inHand_->request &&
           SpriteKeyEqual::Same(probe.name, probe.width, probe.height, probe.worldScale,
                                inHand_->request->key);
}

// Several threads run this on one batch. Each claims an index through `next++`, which must be
// atomic: with two threads the first takes 0, the other 1, and whoever finishes first takes 2.
// Fulfilling the promise is what makes the future in `painting_` ready.
void ArtBook::PaintBatch(const Pictures& pictures, Batch& batch) {
    for (std::size_t i = batch.next++; i < batch.requests.size(); i = batch.next++) {
        const Request& r = batch.requests[i];
        paint::Raster raster(r.key.width, r.key.height);
        pictures.Paint(r.key.name, raster, r.paintScale);
        batch.painted[i].set_value(std::move(raster));
    }
}

// Call it after the scene's Prepare calls. In one-thread mode the queue is left alone, for Collect
// to work through.
void ArtBook::StartPainting() {
    if (inHand_ && !inHand_->kept) {
        inHand_.reset();  // for a scene that is gone
    }
#ifndef __EMSCRIPTEN__
    if (oneThread_ || queued_.empty()) {
        return;
    }
    // Shared with every thread, so the requests and promises outlive this call and even a
    // ReleaseKept that drops the futures.
    auto batch = std::make_shared<Batch>();
    batch->requests = std::move(queued_);
    queued_.clear();
    batch->painted.resize(batch->requests.size());
    // The futures are filed before any thread starts, and the requests are not changed afterwards,
    // since the threads read them without a lock.
    for (std::size_t i = 0; i < batch->requests.size(); ++i) {
        painting_.emplace(batch->requests[i].key, batch->painted[i].get_future());
    }
    // A few threads, each taking the next picture: the first ones listed (what the scene shows
    // at once) are ready first.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    // Half the hardware threads, from 1 to 4: 2 give 1, 16 give 4, and an unknown count, reported
    // as 0, gives 1.
    for (unsigned t = 0; t < threads; ++t) {
        try {
            painters_.push_back(
                std::async(std::launch::async, [batch, &art = *art_] { PaintBatch(art, *batch); }));
        } catch (const std::system_error&) {
            // Threads already started for this batch still paint all of it, because pictures are
            // claimed one by one and not shared out beforehand.
            break;
        }
    }
    if (painters_.empty()) {
        PaintBatch(*art_, *batch);  // no thread to be had: painted now
    }
#endif
}

bool ArtBook::TakePrepared(const SpriteProbe& probe, paint::Raster& out) {
    if (const auto it = painting_.find(probe); it != painting_.end()) {
        // Blocks until the picture is done, which for one late in its batch includes waiting for a
        // thread to reach it.
        out = it->second.get();
        painting_.erase(it);
        return true;
    }
    const auto queued = std::find_if(queued_.begin(), queued_.end(), [&probe](const Request& r) {
        return SpriteKeyEqual::Same(probe.name, probe.width, probe.height, probe.worldScale, r.key);
    });
    if (queued == queued_.end()) {
        return false;
    }
    art_->Paint(queued->key.name, out, queued->paintScale);
    queued_.erase(queued);
    return true;
}

// Call once a frame with the time to spend. The clock is read between steps, so one upload or band
// can overrun it.
void ArtBook::Collect(double seconds) {
    const std::uint64_t start = SDL_GetPerformanceCounter();
    const auto spent = [start] {
        return static_cast<double>(SDL_GetPerformanceCounter() - start) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    };
    for (auto it = painting_.begin(); it != painting_.end() && spent() < seconds;) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        Keep(it->first, it->second.get(), true);
        it = painting_.erase(it);
    }
    if (!oneThread_) {
        return;
    }
    // At least one band a call, so that painting goes on however full the frames are.
    for (bool first = true; first || spent() < seconds; first = false) {
        if (!inHand_ && !TakeNext()) {
            return;
        }
        // The time left may be negative here, when the uploads used it all; PaintBand still paints
        // at least one row.
        PaintBand(seconds - spent());
    }
}

// Fills `inHand_`, which must be empty, with the next job; false when nothing is left to do.
bool ArtBook::TakeNext() {
    // What is shown at once first, then the traced backdrop (shown at once too, and the
    // largest), then the pictures of the pages the scene may open.
    auto next =
        std::find_if(queued_.begin(), queued_.end(), [](const Request& r) { return r.soon; });
    InHand hand;
    if (next == queued_.end() && !gridsQueued_.empty()) {
        const GridRequest g = std::move(gridsQueued_.front());
        gridsQueued_.erase(gridsQueued_.begin());
        const auto [columns, rows] = art_->GridCells(g.grid);
        if (columns == 0 || rows == 0) {
            // The request is already off the queue, so the recursion moves on to the next one and
            // ends.
            return TakeNext();  // nothing to trace
        }
        hand.grid =
            art_->StartGrid(g.grid, TracedScale(columns, rows, g.pixelsPerCell), kGridMargin);
        hand.gridBase = g.base;
        hand.columns = columns;
        hand.rows = rows;
        // Used only to size the first band, so a rough pixel width is enough.
        hand.width = std::max(1, static_cast<int>(TracedScale(columns, rows, g.pixelsPerCell) *
                                                  static_cast<float>(columns + 2 * kGridMargin)));
        inHand_ = std::move(hand);
        return true;
    }
    if (next == queued_.end()) {
        next = queued_.begin();
    }
    if (next == queued_.end()) {
        return false;
    }
    hand.request = std::move(*next);
    queued_.erase(next);
    const Request& r = *hand.request;
    hand.sprite = std::make_unique<Pictures::SpritePainting>(*art_, r.key.name, r.key.width,
                                                             r.key.height, r.paintScale);
    hand.width = r.key.width;
    inHand_ = std::move(hand);
    return true;
}

void ArtBook::PaintBand(double seconds) {
    // The first band of a picture is a few thousand pixels; later ones are sized by what its
    // rows have cost so far, growing at most twofold, for rows differ in cost.
    constexpr int kFirstPixels = 4096;
    InHand& h = *inHand_;
    Pictures::Painting& painting = h.painting();
    const int total = painting.rows();
    // A picture 256 wide starts with 16 rows; one wider than 4096 still gets a row.
    int band = std::max(1, kFirstPixels / h.width);
    if (h.next > 0) {
        const double perRow = h.seconds / static_cast<double>(h.next);
        const double fits = perRow > 0.0 ? seconds / perRow : 2.0 * h.lastBand;
        // If 16 rows took 1 ms and 4 ms are left, 64 rows would fit, but the cap allows 32. Rows
        // too quick to measure simply double the band.
        band = static_cast<int>(std::clamp(fits, 1.0, 2.0 * h.lastBand));
    }
    band = std::min(band, total - h.next);
    const std::uint64_t start = SDL_GetPerformanceCounter();
    painting.PaintRows(h.next, h.next + band);
    h.seconds += static_cast<double>(SDL_GetPerformanceCounter() - start) /
                 static_cast<double>(SDL_GetPerformanceFrequency());
    h.next += band;
    h.lastBand = band;
    // Has to come last: finishing empties `inHand_`, and `h` and `painting` refer into it.
    if (h.next >= total) {
        FinishInHand();
    }
}

// Needs a job in hand. It paints all remaining rows without a time limit, then stores the result
// as a sprite or a grid.
void ArtBook::FinishInHand() {
    InHand h = std::move(*inHand_);
    inHand_.reset();
    Pictures::Painting& painting = h.painting();
    if (h.next < painting.rows()) {
        painting.PaintRows(h.next, painting.rows());
    }
    if (h.request) {
        Keep(std::move(h.request->key), h.sprite->raster(), h.kept);
        return;
    }
    // A grid's kept mark is settled by KeepGrid from `keptGrid_`, not by the mark on the job.
    KeepGrid(h.gridBase, Traced{h.grid->Take(), h.columns, h.rows});
}

// Judged by area, up to 25600 pixels: 200 by 100 is small, 200 by 160 is not.
bool ArtBook::Small(const Request& r) {
    constexpr long kMostPixels = 160L * 160L;
    return static_cast<long>(r.key.width) * r.key.height <= kMostPixels;
}

// Large pictures in the queue or in hand and grids do not count, so waiting on this is not held up
// by them. Pictures given to threads count at any size until they are collected.
bool ArtBook::preparing() const noexcept {
    return !painting_.empty() || std::any_of(queued_.begin(), queued_.end(), Small) ||
           (inHand_ && inHand_->request && Small(*inHand_->request));
}

// Only looks: it neither blocks, paints nor renews the texture's last use. A picture queued or
// half painted gives false.
bool ArtBook::Painted(std::string_view name, int width, int height,
                      float pixelsPerWorldUnit) const {
    float paintScale = 0.0f;
    const SpriteProbe probe = ProbeOf(name, width, height, pixelsPerWorldUnit, paintScale);
    if (sprites_.contains(probe)) {
        return true;
    }
    const auto it = painting_.find(probe);
    return it != painting_.end() &&
           it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool ArtBook::GridReady(const std::string& grid, float pixelsPerCell) const {
    const std::string base = GridKey(grid, pixelsPerCell);
    if (grids_.contains(base + "/plain")) {
        return true;
    }
    if ((inHand_ && inHand_->grid && inHand_->gridBase == base) ||
        std::any_of(gridsQueued_.begin(), gridsQueued_.end(),
                    [&base](const GridRequest& g) { return g.base == base; })) {
        return false;
    }
    const auto it = tracing_.find(base);
    // A grid with no work pending counts as ready, though it may have no texture. Otherwise
    // waiting for one that was never prepared, or has no cells, would not end.
    return it == tracing_.end() ||
           it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Frees no texture: it only opens them to the sweep, so pictures the next scene shares can be
// marked again by Prepare. Tracings under way stay in `tracing_` and can still be used.
void ArtBook::ReleaseKept() {
    for (auto& [key, entry] : sprites_) {
        entry.kept = false;
    }
    for (auto& [key, entry] : grids_) {
        entry.kept = false;
    }
    keptGrid_.clear();
    queued_.clear();
    gridsQueued_.clear();
    if (inHand_) {
        inHand_->kept = false;  // finished if the next scene asks for it too, else dropped
    }
    painting_.clear();  // the threads finish what they began; nobody waits for it
}

// The scale is keyed in hundredths, so 31.996 and 32.0 both give 3200 and share a tracing. Callers
// add the look's suffix.
std::string ArtBook::GridKey(const std::string& grid, float pixelsPerCell) const {
    return std::to_string(std::hash<std::string>{}(grid)) + '@' +
           std::to_string(std::lround(pixelsPerCell * 100.0f));
}

// Both looks at once: the flashed one is wanted in the middle of play, when a pause to trace
// the grid would show.
ArtBook::Traced ArtBook::Trace(const std::string& grid, float pixelsPerCell) const {
    const auto [columns, rows] = art_->GridCells(grid);
    // Single-pixel rasters stand in for the looks of a grid without cells; KeepGrid sees the zero
    // counts and uploads neither.
    Traced out{Pictures::GridPictures{paint::Raster(1, 1), paint::Raster(1, 1)}, columns, rows};
    if (columns == 0 || rows == 0) {
        return out;
    }
    out.looks = art_->PaintGrid(grid, TracedScale(columns, rows, pixelsPerCell), kGridMargin);
    return out;
}

// Lowers the scale until the longer side, margins included, fits a texture. With a limit of 4096
// and 100 cells, 64 pixels a cell becomes 40.96, while 32 stays.
float ArtBook::TracedScale(int columns, int rows, float pixelsPerCell) const {
    const float cells = static_cast<float>(std::max(columns, rows) + 2 * kGridMargin);
    return std::min(pixelsPerCell, static_cast<float>(maxSize_) / cells);
}

void ArtBook::PrepareGrid(const std::string& grid, float pixelsPerCell) {
    std::string base = GridKey(grid, pixelsPerCell);
    // Both looks are kept while the scene lasts: the flashed one is wanted only at the end of a
    // level, long after it was last drawn, and tracing it again then would show.
    keptGrid_ = base;
    for (const char* look : {"/plain", "/flashed"}) {
        if (const auto it = grids_.find(base + look); it != grids_.end()) {
            it->second.kept = true;
        }
    }
    if (inHand_ && inHand_->grid && inHand_->gridBase == base) {
        inHand_->kept = true;
        return;
    }
    if (grids_.contains(base + "/plain") || tracing_.contains(base) ||
        std::any_of(gridsQueued_.begin(), gridsQueued_.end(),
                    [&base](const GridRequest& g) { return g.base == base; })) {
        return;
    }
    if (oneThread_) {
        gridsQueued_.push_back(GridRequest{grid, pixelsPerCell, std::move(base)});
        return;
    }
    // The lambda copies the grid text, as the caller's string may be gone before the tracing ends.
    tracing_.emplace(std::move(base),
                     RunAside([this, grid, pixelsPerCell] { return Trace(grid, pixelsPerCell); }));
}

ArtBook::GridTexture ArtBook::Grid(const std::string& grid, bool flashed, float pixelsPerCell) {
    const std::string base = GridKey(grid, pixelsPerCell);
    const std::string key = base + (flashed ? "/flashed" : "/plain");
    if (inHand_ && inHand_->grid && inHand_->gridBase == base) {
        FinishInHand();  // half traced: the rest now
    }
    if (const auto it = grids_.find(key); it != grids_.end()) {
        it->second.lastUsed = frame_;
        return {it->second.texture, it->second.columns, it->second.rows};
    }
    // Withdrawn from the queue because it is traced just below; left there, Collect would trace it
    // a second time.
    std::erase_if(gridsQueued_, [&base](const GridRequest& g) { return g.base == base; });
    Traced traced{Pictures::GridPictures{paint::Raster(1, 1), paint::Raster(1, 1)}, 0, 0};
    if (const auto it = tracing_.find(base); it != tracing_.end()) {
        traced = it->second.get();
        tracing_.erase(it);
    } else {
        traced = Trace(grid, pixelsPerCell);
    }
    KeepGrid(base, std::move(traced));
    const auto it = grids_.find(key);
    // Looked up again because a grid without cells, or a failed upload, leaves no entry; the
    // result is then empty.
    return it == grids_.end()
               ? GridTexture{}
               : GridTexture{it->second.texture, it->second.columns, it->second.rows};
}

void ArtBook::KeepGrid(const std::string& base, Traced traced) {
    const int cols = traced.columns, rows = traced.rows;
    if (cols == 0 || rows == 0) {
        return;
    }
    // Decided on arrival: a tracing begun for a scene since left no longer matches `keptGrid_` and
    // is stored open to the sweep.
    const bool kept = base == keptGrid_;
    if (SDL_Texture* plain = Upload(traced.looks.plain); plain != nullptr) {
        grids_[base + "/plain"] = Entry{plain, frame_, cols, rows, kept};
    }
    if (SDL_Texture* other = Upload(traced.looks.flashed); other != nullptr) {
        grids_[base + "/flashed"] = Entry{other, frame_, cols, rows, kept};
    }
}

}  // namespace engine::sdl
