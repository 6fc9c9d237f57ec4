// libFuzzer target: any bytes as a scene file, through game::LoadSceneFile.
#include "fuzz/Targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::SceneFolder folder;
    folder.Load(data, size);
    return 0;
}
