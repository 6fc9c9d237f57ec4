#pragma once

#include <algorithm>
#include <thread>
#include <vector>

namespace engine::sdl {

// Runs f(firstRow, endRow) over bands of rows on a few threads: painting a full-screen picture
// or tracing a maze at a high display scale is a million pixel queries, done while a level
// loads. Small pictures stay on the calling thread. `f` must be safe to run on several bands at
// once.
template <class F>
void ForRowBands(int rows, const F& f) {
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int bands = rows < 64 ? 1 : static_cast<int>(std::min(hardware, 8u));
    std::vector<std::thread> helpers;
    const int step = (rows + bands - 1) / bands;
    for (int b = 1; b < bands; ++b) {
        const int y0 = b * step, y1 = std::min(rows, y0 + step);
        if (y0 < y1) {
            helpers.emplace_back([&f, y0, y1] { f(y0, y1); });
        }
    }
    f(0, std::min(rows, step));
    for (auto& t : helpers) {
        t.join();
    }
}

}  // namespace engine::sdl
