// The score tables on the game's settings store, in a process of its own, for the test that
// kills one at random instants.
//
// Usage: orbivale-scores-child FILE
//   Enters endless games of ever higher scores, each with a replay of its own, as fast as it
//   can until it is killed. After each entry's save returns it writes that game's score to
//   stdout as 4 raw bytes; the last whole number read is the last acknowledged entry.

#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <string>

#include "engine/store/FileSettingsStore.hpp"
#include "game/scores/Scores.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orbivale-scores-child FILE\n";
        return 2;
    }
    engine::FileSettingsStore store(argv[1], [](std::string_view) {});
    store.Load();
    game::scores::Table table(store);
    const auto& kept = table.Endless();
    std::int32_t score = kept.empty() ? 0 : kept.front().score;
    for (;;) {
        ++score;
        game::replay::Replay r;
        r.seed = static_cast<std::uint64_t>(score);
        r.scene = "Level1";
        for (std::uint32_t f = 1; f < 3000; f += 11) {
            r.events.push_back({f, static_cast<game::replay::Event::Kind>(f % 4), 0});
        }
        r.result.score = score;
        r.result.level = 1 + score % 5;
        r.result.frames = 3000;
        r.result.seconds = 50;
        table.Enter(r, 20270103);
        if (::write(STDOUT_FILENO, &score, sizeof score) != sizeof score) {
            return 1;
        }
    }
}
