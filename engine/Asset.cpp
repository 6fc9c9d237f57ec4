#include "engine/Asset.hpp"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace engine::internal {

namespace {
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};
}  // namespace

const std::string* InternName(std::string_view name) {
    // Node-based, so the addresses handed out stay valid as the set grows.
    static std::unordered_set<std::string, NameHash, std::equal_to<>> names;
    static std::mutex guard;  // loading may one day run off the frame thread
    const std::lock_guard lock(guard);
    auto it = names.find(name);
    if (it == names.end()) {
        it = names.emplace(name).first;
    }
    return &*it;
}

}  // namespace engine::internal
