#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Services.hpp"

namespace engine {

// Services for headless runs and tests: they do nothing outside the process and remember what
// they were asked, for the trace and for assertions. A run may go on for days of game time, so
// each keeps a count of everything and the text of only the most recent requests.

// The last kKept lines recorded, and how many there have been in all.
class RecentLines {
  public:
    static constexpr std::size_t kKept = 256;

    void push_back(std::string line) {
        if (lines_.size() == kKept) {
            lines_.pop_front();
        }
        lines_.push_back(std::move(line));
        ++total_;
    }
    template <class... Args>
    void emplace_back(Args&&... args) {
        push_back(std::string(std::forward<Args>(args)...));
    }
    // The kept lines, oldest first.
    [[nodiscard]] std::size_t size() const noexcept { return lines_.size(); }
    [[nodiscard]] bool empty() const noexcept { return lines_.empty(); }
    [[nodiscard]] const std::string& operator[](std::size_t i) const { return lines_[i]; }
    [[nodiscard]] auto begin() const noexcept { return lines_.begin(); }
    [[nodiscard]] auto end() const noexcept { return lines_.end(); }
    // Every line ever recorded, kept or not.
    [[nodiscard]] std::uint64_t total() const noexcept { return total_; }
    // The kept lines recorded after the first `seen` of all time.
    [[nodiscard]] std::vector<std::string> Since(std::uint64_t seen) const {
        const std::uint64_t fresh = total_ > seen ? total_ - seen : 0;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(fresh, size()));
        return {lines_.end() - static_cast<std::ptrdiff_t>(n), lines_.end()};
    }

  private:
    std::deque<std::string> lines_;
    std::uint64_t total_{0};
};

class RecordingUrlOpener final : public UrlOpener {
  public:
    void OpenURL(std::string_view url) override { opened.emplace_back(url); }
    RecentLines opened;
};

// Each call as text, for example `Call #2 putExtra("android.intent.extra.SUBJECT", "Orbivale")`.
class RecordingAndroidBridge final : public AndroidBridge {
  public:
    JavaRef FindClass(std::string_view className) override;
    JavaRef NewObject(JavaRef javaClass, std::span<const JavaArg> args) override;
    std::string GetStaticString(JavaRef javaClass, std::string_view field) override;
    JavaRef Call(JavaRef object, std::string_view method, std::span<const JavaArg> args) override;
    JavaRef CallStatic(JavaRef javaClass, std::string_view method,
                       std::span<const JavaArg> args) override;
    JavaRef CurrentActivity() override;

    RecentLines calls;

  private:
    JavaRef Next() { return ++last_; }
    JavaRef last_{0};
};

// An ad client whose ads load at once when `online`, or never; it counts what it was asked.
class RecordingAdClient final : public AdClient {
  public:
    explicit RecordingAdClient(bool online) : online_(online) {}
    void Initialize(std::string_view appId) override;
    void LoadBanner(std::string_view adUnitId, AdSize size, AdPosition position,
                    const AdRequest& request) override;
    InterstitialAd& CreateInterstitial(std::string_view adUnitId) override;

    // The interstitial most recently created, or null.
    [[nodiscard]] const InterstitialAd* current() const noexcept { return current_.get(); }

    int initialised{0};
    int interstitialsCreated{0};
    int bannerRequests{0};
    int interstitialLoads{0};
    int interstitialShows{0};
    std::string appId;
    std::string bannerUnit;
    std::string interstitialUnit;

  private:
    class Interstitial;
    bool online_;
    // One a level start: only the latest is kept, the game holds no other.
    std::unique_ptr<InterstitialAd> current_;
};

}  // namespace engine
