#include "engine/NullServices.hpp"

namespace engine {

class OfflineAdClient::Interstitial final : public InterstitialAd {
  public:
    void LoadAd(const AdRequest& /*request*/) override {}
    [[nodiscard]] bool IsLoaded() const override { return false; }
    void Show() override {}
};

InterstitialAd& OfflineAdClient::CreateInterstitial(std::string_view /*adUnitId*/) {
    interstitials_.push_back(std::make_unique<Interstitial>());
    return *interstitials_.back();
}

}  // namespace engine
