/*
 * Sets up the ads, requests a banner and an interstitial at the start, and shows the interstitial
 * when a game ends. Its pointer is kept in the game state, where GameOver finds what
 * RequestInterstitial created.
 */
#include "game/services/Loadads.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "game/GameState.hpp"
#include "game/services/BuildSettings.hpp"

namespace game {

void Loadads::Start() {
    engine().ads().Initialize(settings::kAdAppId);
    RequestBanner();
    RequestInterstitial();
}

void Loadads::RequestBanner() {
    engine().ads().LoadBanner(settings::kBannerUnitId, engine::AdSize{320, 50},
                              engine::AdPosition::Bottom, engine::AdRequest{});
}

void Loadads::RequestInterstitial() {
    GameState& state = State(engine());
    state.interstitial = &engine().ads().CreateInterstitial(settings::kInterstitialUnitId);
    state.interstitial->LoadAd(engine::AdRequest{});
}

void Loadads::GameOver(GameState& state) {
    engine::InterstitialAd* interstitial = state.interstitial;
    if (interstitial == nullptr) {
        return;
    }
    if (interstitial->IsLoaded()) {
        interstitial->Show();
    } else {
        // Nothing is shown this time; the new request is for a later game over.
        interstitial->LoadAd(engine::AdRequest{});
    }
}

}  // namespace game
