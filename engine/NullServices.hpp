#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Services.hpp"

namespace engine {

// Opens nothing.
class NullUrlOpener final : public UrlOpener {
  public:
    void OpenURL(std::string_view /*url*/) override {}
};

// The client of a device with no network: every request is taken, nothing ever loads.
class OfflineAdClient final : public AdClient {
  public:
    void Initialize(std::string_view /*appId*/) override {}
    void LoadBanner(std::string_view /*adUnitId*/, AdSize /*size*/, AdPosition /*position*/,
                    const AdRequest& /*request*/) override {}
    InterstitialAd& CreateInterstitial(std::string_view adUnitId) override;

  private:
    class Interstitial;
    // Offline, every interstitial is the same one that never loads: one serves every request,
    // however many level starts ask.
    std::unique_ptr<InterstitialAd> interstitial_;
};

// A platform without the phone's classes: every call answers null.
class NullAndroidBridge final : public AndroidBridge {
  public:
    JavaRef FindClass(std::string_view /*className*/) override { return 0; }
    JavaRef NewObject(JavaRef /*javaClass*/, std::span<const JavaArg> /*args*/) override {
        return 0;
    }
    std::string GetStaticString(JavaRef /*javaClass*/, std::string_view /*field*/) override {
        return {};
    }
    JavaRef Call(JavaRef /*object*/, std::string_view /*method*/,
                 std::span<const JavaArg> /*args*/) override {
        return 0;
    }
    JavaRef CallStatic(JavaRef /*javaClass*/, std::string_view /*method*/,
                       std::span<const JavaArg> /*args*/) override {
        return 0;
    }
    JavaRef CurrentActivity() override { return 0; }
};

}  // namespace engine
