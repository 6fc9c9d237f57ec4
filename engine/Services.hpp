#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// Opens a web address outside the game; the game never waits for it.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual void OpenURL(std::string_view url) = 0;
};

// --- The ad network client: the game asks, the client loads on its own and is only polled. ---

struct AdRequest {};  // a plain request: no targeting, no extras

enum class AdPosition : std::uint8_t { Bottom, Top };

struct AdSize {
    int width{320};
    int height{50};
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    // Shows a loaded interstitial full screen; afterwards it is no longer loaded.
    virtual void Show() = 0;
};

class AdClient {
  public:
    virtual ~AdClient() = default;
    virtual void Initialize(std::string_view appId) = 0;
    // Creates a banner view and asks it to load; the client shows it once loaded.
    virtual void LoadBanner(std::string_view adUnitId, AdSize size, AdPosition position,
                            const AdRequest& request) = 0;
    // The client owns the interstitials it creates; each lives until the client creates the
    // next one (the game holds only the latest) or goes.
    virtual InterstitialAd& CreateInterstitial(std::string_view adUnitId) = 0;
};

// --- The bridge to the phone's own classes, used for its share chooser. ---

using JavaRef = std::int32_t;  // 0 is null
using JavaArg = std::variant<std::string, JavaRef>;

class AndroidBridge {
  public:
    virtual ~AndroidBridge() = default;
    virtual JavaRef FindClass(std::string_view className) = 0;
    virtual JavaRef NewObject(JavaRef javaClass, std::span<const JavaArg> args) = 0;
    virtual std::string GetStaticString(JavaRef javaClass, std::string_view field) = 0;
    virtual JavaRef Call(JavaRef object, std::string_view method,
                         std::span<const JavaArg> args) = 0;
    virtual JavaRef CallStatic(JavaRef javaClass, std::string_view method,
                               std::span<const JavaArg> args) = 0;
    virtual JavaRef CurrentActivity() = 0;
};

}  // namespace engine
