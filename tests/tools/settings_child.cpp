// A copy of the game's settings store in a process of its own, for the tests that kill one or
// run two side by side.
//
// Usage: orbivale-settings-child FILE
//   Saves ever-changing values as fast as it can until it is killed, so a test can check that a
//   kill at any instant keeps every value whose save had returned. After each Save() returns it
//   writes the counter just saved to stdout as 4 raw bytes; a pipe write that small is never
//   split, so the last whole number read is the last acknowledged one.
// Usage: orbivale-settings-child --commands FILE
//   Opens the store and obeys one command a line from stdin: "set KEY VALUE", "save", "flush",
//   "failing" (answers "failing 0" or "failing 1") and "quit". Each report of the store comes
//   out as a line "report: ..." and each command ends with a line "ok", so a test can run two
//   copies step by step.

#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/store/FileSettingsStore.hpp"

namespace {

int Commands(const std::string& file) {
    engine::FileSettingsStore store(file, [](std::string_view line) {
        std::cout << "report: " << line << '\n' << std::flush;
    });
    store.Load();
    std::cout << "ok\n" << std::flush;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "set") {
            std::string key;
            std::int32_t value = 0;
            words >> key >> value;
            store.SetInt(key, value);
        } else if (command == "save") {
            store.Save();
        } else if (command == "flush") {
            store.Flush();
        } else if (command == "failing") {
            std::cout << "failing " << (store.savesFailing() ? 1 : 0) << '\n';
        } else if (command == "quit") {
            break;
        }
        std::cout << "ok\n" << std::flush;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--commands") {
        return Commands(argv[2]);
    }
    if (argc != 2) {
        std::cerr << "usage: orbivale-settings-child [--commands] FILE\n";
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
