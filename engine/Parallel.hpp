#pragma once

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

// Runs f(firstRow, endRow) over bands of rows on a few threads: painting a full-screen picture
// or tracing a scene's grid at a high display scale is a million pixel queries, done while a level
// loads. Threads take small bands in turn rather than a share each, because rows differ
// greatly in cost (a row of open floor costs next to nothing). Small pictures stay on the
// calling thread. `f` must be safe to run on several bands at once.
template <class F>
void ForRowBands(int rows, const F& f) {
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const int workers = rows < 64 ? 1 : static_cast<int>(std::min(hardware, 8u));
    if (workers == 1) {
        f(0, rows);
        return;
    }
    constexpr int kBand = 8;
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int y0 = next.fetch_add(kBand); y0 < rows; y0 = next.fetch_add(kBand)) {
            f(y0, std::min(rows, y0 + kBand));
        }
    };
    std::vector<std::thread> helpers;
    for (int w = 1; w < workers; ++w) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers; this thread does the rest
        }
    }
    work();
    for (auto& t : helpers) {
        t.join();
    }
}

// Runs `f` on a thread of its own and gives its result when asked; made on the asking thread
// instead where there are no threads (the browser build, or none to be had).
template <class F>
auto RunAside(F&& f) -> std::future<decltype(f())> {
#ifndef __EMSCRIPTEN__
    try {
        return std::async(std::launch::async, f);
    } catch (const std::system_error&) {
    }
#endif
    return std::async(std::launch::deferred, std::forward<F>(f));
}

}  // namespace engine
