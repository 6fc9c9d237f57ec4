// libFuzzer target: any bytes as a replay, both as its bytes and as its text, through
// game::replay::Decode and FromText. Whatever it reads must write back to the same replay.
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/replay/Replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace replay = game::replay;
    std::string error;
    if (auto r = replay::Decode({data, size}, error)) {
        std::string again;
        if (replay::Decode(replay::Encode(*r), again) != r) {
            std::abort();
        }
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        std::abort();  // every refusal is one line
    }
    error.clear();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto r = replay::FromText(text, error)) {
        std::string again;
        if (replay::FromText(replay::ToText(*r), again) != r) {
            std::abort();
        }
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
