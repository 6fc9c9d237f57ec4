#pragma once

#include "engine/Component.hpp"

namespace engine {
class AdClient;
class InterstitialAd;
}  // namespace engine

namespace game {

struct GameState;

// The banner and the interstitial: the only part of the game that talks to the ad client.
class Loadads final : public engine::Behaviour {
  public:
    void Start() override;
    [[nodiscard]] bool HasFrameTick() const override { return false; }

    void RequestBanner();
    void RequestInterstitial();
    // Shows the game's interstitial (`interstitial` of its state, replaced by every
    // RequestInterstitial) if it has loaded, else asks it to load again.
    static void GameOver(GameState& state);
};

}  // namespace game
