#pragma once

#include "engine/Component.hpp"

namespace engine {
class AdClient;
class InterstitialAd;
}  // namespace engine

namespace game {

// The banner and the interstitial: the only part of the game that talks to the ad client.
class Loadads final : public engine::Behaviour {
  public:
    // The interstitial in use; replaced by every RequestInterstitial, outlives scene loads.
    static inline engine::InterstitialAd* interstitial = nullptr;
    static void ResetStatics() { interstitial = nullptr; }

    void Start() override;
    [[nodiscard]] bool HasFrameTick() const override { return false; }

    void RequestBanner();
    void RequestInterstitial();
    // Shows the interstitial if it has loaded, else asks it to load again.
    static void GameOver();
};

}  // namespace game
