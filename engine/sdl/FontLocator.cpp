#include "engine/sdl/FontLocator.hpp"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace engine::sdl {

std::string FontLocator::Find(const std::string& pattern, std::string& error) {
    if (FcInit() == FcFalse) {
        error = "fontconfig could not start, so no font can be found";
        return {};
    }
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (wanted == nullptr) {
        error = "\"" + pattern + "\" is not a font pattern fontconfig understands";
        return {};
    }
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    std::string path;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            path = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        error = "no installed font matches \"" + pattern +
                "\" (fontconfig knows no font file; install one, for example fonts-dejavu-core)";
        return {};
    }
    return path;
}

void FontLocator::Shutdown() { FcFini(); }

}  // namespace engine::sdl
