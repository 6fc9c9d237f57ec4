/*
 * Records an animator's named true-or-false parameters for others to read.
 */
#include "engine/Rendering.hpp"

#include <algorithm>

namespace engine {

void Animator::SetBool(std::string_view name, bool value) {
    const auto it = std::find_if(parameters_.begin(), parameters_.end(),
                                 [name](const auto& p) { return p.first == name; });
    if (it != parameters_.end()) {
        it->second = value;
    } else {
        // An unknown name is added, not refused, so each name appears once.
        parameters_.emplace_back(std::string(name), value);
    }
}

}  // namespace engine
