#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Services.hpp"

namespace engine {

// Services for headless runs and tests: they do nothing outside the process and remember
// everything they were asked, for the trace and for assertions.

class RecordingUrlOpener final : public UrlOpener {
  public:
    void OpenURL(std::string_view url) override { opened.emplace_back(url); }
    std::vector<std::string> opened;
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

    std::vector<std::string> calls;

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
    [[nodiscard]] const InterstitialAd* current() const noexcept {
        return interstitials_.empty() ? nullptr : interstitials_.back().get();
    }

    int initialised{0};
    int bannerRequests{0};
    int interstitialLoads{0};
    int interstitialShows{0};
    std::string appId;
    std::string bannerUnit;
    std::string interstitialUnit;

  private:
    class Interstitial;
    bool online_;
    std::vector<std::unique_ptr<InterstitialAd>> interstitials_;
};

}  // namespace engine
