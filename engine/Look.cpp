#include "engine/Look.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

const std::string& Pictures::FrameAt(const Animation& clip, double elapsed) {
    const auto n = static_cast<long long>(clip.frames.size());
    auto i = static_cast<long long>(std::floor(std::max(elapsed, 0.0) * clip.fps));
    i = clip.loop ? i % n : std::min(i, n - 1);
    return clip.frames[static_cast<std::size_t>(i)];
}

namespace {

class WholeMaking final : public ClipMaking {
  public:
    explicit WholeMaking(const Look& look) : look_(&look) {}
    bool Step() override {
        if (look_ != nullptr) {
            made_ = look_->MakeClips();
            look_ = nullptr;
        }
        return false;
    }
    std::unique_ptr<const Clips> Take() override { return std::move(made_); }

  private:
    const Look* look_;
    std::unique_ptr<const Clips> made_;
};

}  // namespace

std::unique_ptr<ClipMaking> Look::StartClips() const {
    return std::make_unique<WholeMaking>(*this);
}

}  // namespace engine
