/*
 * Stands in for an ad service by creating one inert interstitial on first request; the client owns
 * it, so the returned reference is valid only while the client lives.
 */
#include "engine/NullServices.hpp"

namespace engine {

class OfflineAdClient::Interstitial final : public InterstitialAd {
  public:
    void LoadAd(const AdRequest& /*request*/) override {}
    [[nodiscard]] bool IsLoaded() const override { return false; }
    void Show() override {}
};

InterstitialAd& OfflineAdClient::CreateInterstitial(std::string_view /*adUnitId*/) {
    if (interstitial_ == nullptr) {
        interstitial_ = std::make_unique<Interstitial>();
    }
    return *interstitial_;
}

}  // namespace engine
