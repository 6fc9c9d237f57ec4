// libFuzzer target: any bytes as an input script, through engine::InputScript::Parse.
#include "fuzz/Targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScript(data, size);
    return 0;
}
