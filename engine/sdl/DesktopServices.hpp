#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/Services.hpp"

namespace engine::sdl {

// Opens a web address in the desktop's browser through SDL, never through a shell. A
// placeholder address (a build whose store page was never set) opens nothing: the player is
// told instead, through TakeNoPageNotice.
class SdlUrlOpener final : public UrlOpener {
  public:
    void OpenURL(std::string_view url) override;
    // True for an http or https address, the only kind the game has any business opening.
    [[nodiscard]] static bool IsWebAddress(std::string_view url);
    // True for a web address whose host is under a name reserved never to be anyone's
    // (.invalid, .example, .test, example.com/.net/.org): a page that can never load.
    [[nodiscard]] static bool IsPlaceholder(std::string_view url);
    // `text` without the placeholder addresses in it (and the spaces they leave).
    [[nodiscard]] static std::string WithoutPlaceholders(std::string_view text);
    // True once after a placeholder address was asked for.
    bool TakeNoPageNotice() { return std::exchange(noPage_, false); }

    static constexpr const char* kNoPageTitle = "No store page";
    static constexpr const char* kNoPageText = "This build of the game has no store page.";

  private:
    bool noPage_{false};
};

// What the game asked the share chooser to offer.
struct ShareRequest {
    std::string title;  // the chooser's title
    std::string subject;
    std::string text;
};

// The phone's share intent, understood on the desktop: the calls build an intent, and starting
// its chooser puts the subject and text on the clipboard and asks the player to show a sheet.
class DesktopShareBridge final : public AndroidBridge {
  public:
    JavaRef FindClass(std::string_view className) override;
    JavaRef NewObject(JavaRef javaClass, std::span<const JavaArg> args) override;
    std::string GetStaticString(JavaRef javaClass, std::string_view field) override;
    JavaRef Call(JavaRef object, std::string_view method, std::span<const JavaArg> args) override;
    JavaRef CallStatic(JavaRef javaClass, std::string_view method,
                       std::span<const JavaArg> args) override;
    JavaRef CurrentActivity() override;

    // The share waiting to be shown, taken once.
    std::optional<ShareRequest> TakeRequest();

  private:
    struct Intent {
        std::string action;
        std::string type;
        std::map<std::string, std::string> extras;
        std::string chooserTitle;
        JavaRef wraps{0};  // a chooser wraps the intent it offers
        bool chooser{false};
    };
    JavaRef Next() { return ++last_; }
    JavaRef last_{0};
    JavaRef intentClass_{0};
    JavaRef activity_{0};
    std::map<JavaRef, Intent> intents_;
    std::optional<ShareRequest> pending_;
};

}  // namespace engine::sdl
