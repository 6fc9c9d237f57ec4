// libFuzzer target: any bytes as a settings file and its journals, loaded, saved and reloaded.
#include "fuzz/JournalTarget.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Journal(data, size);
    return 0;
}
