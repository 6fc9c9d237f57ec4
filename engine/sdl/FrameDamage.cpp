#include "engine/sdl/FrameDamage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine::sdl {

namespace {
// How far ahead a changed list is searched for a drawing that is still there: a pellet eaten
// or a label shown shifts the rest of the list by one or two.
constexpr std::size_t kLookAhead = 16;

// How many places after `at` drawing `d` comes in `list`, or 0 when not within the look-ahead.
std::size_t Ahead(const std::vector<FrameDamage::Drawing>& list, std::size_t at,
                  const FrameDamage::Drawing& d) {
    for (std::size_t k = 1; k <= kLookAhead && at + k < list.size(); ++k) {
        if (list[at + k] == d) {
            return k;
        }
    }
    return 0;
}

}  // namespace

void FrameDamage::Begin(int width, int height) {
    drawings_.clear();
    extra_.clear();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

FrameDamage::Rect FrameDamage::Bounds(const Drawing& d, int width, int height) {
    float halfW = 0.5f * std::abs(d.w), halfH = 0.5f * std::abs(d.h);
    if (d.turn != 0.0f) {
        const float rad = d.turn * std::numbers::pi_v<float> / 180.0f;
        const float c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
        const float w = halfW * c + halfH * s, h = halfW * s + halfH * c;
        halfW = w;
        halfH = h;
    }
    const float cx = d.x + 0.5f * d.w, cy = d.y + 0.5f * d.h;
    const auto clampTo = [](float v, int limit) {
        if (!(v > 0.0f)) {  // also NaN
            return 0;
        }
        return v >= static_cast<float>(limit) ? limit : static_cast<int>(v);
    };
    const int x0 = clampTo(std::floor(cx - halfW) - 2.0f, width);
    const int y0 = clampTo(std::floor(cy - halfH) - 2.0f, height);
    const int x1 = clampTo(std::ceil(cx + halfW) + 2.0f, width);
    const int y1 = clampTo(std::ceil(cy + halfH) + 2.0f, height);
    return Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void FrameDamage::Mark(const Drawing& d) {
    const Rect r = Bounds(d, width_, height_);
    if (r.w <= 0 || r.h <= 0) {
        return;
    }
    const int columns = (width_ + kTile - 1) / kTile;
    for (int ty = r.y / kTile; ty <= (r.y + r.h - 1) / kTile; ++ty) {
        for (int tx = r.x / kTile; tx <= (r.x + r.w - 1) / kTile; ++tx) {
            tiles_[static_cast<std::size_t>(ty) * columns + tx] = 1;
        }
    }
}

FrameDamage::Tiles FrameDamage::TilesOf(const Rect& r) noexcept {
    if (r.w <= 0 || r.h <= 0) {
        return Tiles{};
    }
    return Tiles{static_cast<std::int16_t>(r.x / kTile), static_cast<std::int16_t>(r.y / kTile),
                 static_cast<std::int16_t>((r.x + r.w - 1) / kTile),
                 static_cast<std::int16_t>((r.y + r.h - 1) / kTile)};
}

bool FrameDamage::Touches(Tiles t) const noexcept {
    const int columns = (width_ + kTile - 1) / kTile;
    const int rows = (height_ + kTile - 1) / kTile;
    if (tiles_.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {
        return false;
    }
    const int x1 = std::min<int>(t.x1, columns - 1);
    const int y1 = std::min<int>(t.y1, rows - 1);
    for (int ty = t.y0; ty <= y1; ++ty) {
        const std::uint8_t* row = tiles_.data() + static_cast<std::size_t>(ty) * columns;
        for (int tx = t.x0; tx <= x1; ++tx) {
            if (row[tx] != 0) {
                return true;
            }
        }
    }
    return false;
}

// Walks both lists in step; pairs are only ever matched in order, so whatever a matched
// drawing covers is drawn the same way over the same drawings in both frames.
void FrameDamage::MarkDifferences() {
    const auto& before = shown_;
    const auto& now = drawings_;
    std::size_t i = 0, j = 0;
    // Compared as bytes: drawings made the same way are the same bytes, and that test is a few
    // instructions for a frame's hundreds of pellets that stay as they were.
    using Words = std::array<std::uint64_t, sizeof(Drawing) / sizeof(std::uint64_t)>;
    static_assert(sizeof(Words) == sizeof(Drawing));
    // memcmp rather than std::bit_cast, which the browser build's C++ library lacks; with its
    // size known it compiles to the same few word compares.
    const auto same = [](const Drawing& a, const Drawing& b) {
        return std::memcmp(&a, &b, sizeof(Words)) == 0;
    };
    while (i < before.size() && j < now.size()) {
        if (same(before[i], now[j])) {
            ++i;
            ++j;
            continue;
        }
        if (std::size_t k = Ahead(now, j, before[i]); k != 0) {
            for (; k > 0; --k) {
                Mark(now[j++]);  // added
            }
            continue;
        }
        if (std::size_t k = Ahead(before, i, now[j]); k != 0) {
            for (; k > 0; --k) {
                Mark(before[i++]);  // gone
            }
            continue;
        }
        Mark(before[i++]);  // changed
        Mark(now[j++]);
    }
    for (; i < before.size(); ++i) {
        Mark(before[i]);
    }
    for (; j < now.size(); ++j) {
        Mark(now[j]);
    }
}

// The areas the caller said changed outside the list.
void FrameDamage::MarkExtra(int columns, int rows) {
    for (const Rect& r : extra_) {
        const int x1 = std::min(r.x + r.w, width_), y1 = std::min(r.y + r.h, height_);
        for (int ty = std::max(r.y, 0) / kTile; ty < rows && ty * kTile < y1; ++ty) {
            for (int tx = std::max(r.x, 0) / kTile; tx < columns && tx * kTile < x1; ++tx) {
                tiles_[static_cast<std::size_t>(ty) * columns + tx] = 1;
            }
        }
    }
    extra_.clear();
}

// The marked tiles as rectangles, joined along each band of rows; returns their area.
std::size_t FrameDamage::JoinTiles(int columns, int rows, std::vector<Rect>& changed) const {
    std::size_t area = 0;
    for (int ty = 0; ty < rows; ++ty) {
        const int top = ty * kTile;
        const int h = std::min(kTile, height_ - top);
        int start = -1;
        for (int tx = 0; tx <= columns; ++tx) {
            const bool marked =
                tx < columns && tiles_[static_cast<std::size_t>(ty) * columns + tx] != 0;
            if (marked && start < 0) {
                start = tx;
            } else if (!marked && start >= 0) {
                const int x = start * kTile;
                const int w = std::min(tx * kTile, width_) - x;
                changed.push_back(Rect{x, top, w, h});
                area += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
                start = -1;
            }
        }
    }
    return area;
}

bool FrameDamage::Finish(std::vector<Rect>& changed) {
    changed.clear();
    const bool comparable = shownValid_ && width_ == shownWidth_ && height_ == shownHeight_;
    if (!comparable || width_ == 0 || height_ == 0) {
        shown_.swap(drawings_);
        shownWidth_ = width_;
        shownHeight_ = height_;
        shownValid_ = width_ > 0 && height_ > 0;
        return false;
    }
    const int columns = (width_ + kTile - 1) / kTile;
    const int rows = (height_ + kTile - 1) / kTile;
    tiles_.assign(static_cast<std::size_t>(columns) * rows, 0);
    MarkDifferences();
    MarkExtra(columns, rows);
    shown_.swap(drawings_);
    const std::size_t area = JoinTiles(columns, rows, changed);
    // Past half the window, many small sends cost more than one whole one.
    if (area * 2 > static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        changed.clear();
        return false;
    }
    return true;
}

}  // namespace engine::sdl
