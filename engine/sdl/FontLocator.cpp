/*
 * Turns a font pattern into the path of a font file, by asking fontconfig for the nearest
 * installed font or, in the browser build, by returning one fixed path. Either way the file must
 * exist on disk before its path is returned; otherwise the result is empty and the reason is in
 * the error string.
 */
#include "engine/sdl/FontLocator.hpp"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>

namespace engine::sdl {

#ifdef __EMSCRIPTEN__
// A browser has no fontconfig and no installed fonts: the build packs one font at this path
// (app/web/CMakeLists.txt), and every pattern gets it.
std::string FontLocator::Find(const std::string& pattern, std::string& error) {
    const std::string path = "/fonts/label.ttf";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "the packed font " + path + " for \"" + pattern + "\" is missing from the build";
        return {};
    }
    return path;
}

void FontLocator::Shutdown() {}
#else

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
    // The configuration's rules and then the defaults fill in what the pattern leaves open;
    // FcFontMatch expects both to have run.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    std::string path;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            // The string belongs to the match, so it is copied before the match is destroyed.
            path = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    std::error_code ec;
    // The error-code overload makes a path that cannot be examined count as no file instead of
    // throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        error = "no installed font matches \"" + pattern +
                "\" (fontconfig knows no font file; install one, for example fonts-dejavu-core)";
        return {};
    }
    return path;
}

void FontLocator::Shutdown() {
    FcFini();
}

#endif

}  // namespace engine::sdl
