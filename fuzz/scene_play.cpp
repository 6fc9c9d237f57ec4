// libFuzzer target: any bytes as a level, through the loader and the checker, then played.
#include "fuzz/Targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScenePlay play;
    static_cast<void>(play.Run(data, size));
    return 0;
}
