// Saves ever-changing values as fast as it can until it is killed, so a test can check that a
// kill at any instant keeps every value whose save had returned.
//
// Usage: orbivale-settings-child FILE
// After each Save() returns it writes the counter just saved to stdout as 4 raw bytes; a pipe
// write that small is never split, so the last whole number read is the last acknowledged one.

#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <string>

#include "engine/FileSettingsStore.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orbivale-settings-child FILE\n";
        return 2;
    }
    engine::FileSettingsStore store(
        argv[1], [](std::string_view line) { std::cerr << "settings-child: " << line << '\n'; });
    store.Load();
    // Carries on from what survived, so the counter only grows across kills.
    for (std::int32_t i = store.GetInt("n") + 1;; ++i) {
        store.SetInt("n", i);
        store.SetInt("k" + std::to_string(i % 9), i);
        store.Save();
        if (::write(STDOUT_FILENO, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            return 1;  // the test is gone
        }
    }
}
