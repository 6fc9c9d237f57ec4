// libFuzzer target: any bytes as a settings file, through engine::FileSettingsStore::Parse.
#include "fuzz/Targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SettingsParser(data, size);
    return 0;
}
