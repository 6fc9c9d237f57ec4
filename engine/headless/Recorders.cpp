/*
 * Stands in for the phone and the ad network by writing down what it is asked. Each bridge call
 * becomes one line of text in `calls`, and ad calls raise counters in the client. Object
 * references come from one rising counter, so a line ending in `-> #2` can be matched with the
 * later lines that use #2. An interstitial reports its loads and shows back into the client that
 * created it.
 */
#include "engine/headless/Recorders.hpp"

namespace engine {

namespace {

// The # keeps reference 5 apart from the text "5" in a trace. An argument that is not a string
// must hold a JavaRef, or std::get throws.
std::string Quote(const JavaArg& a) {
    if (const auto* s = std::get_if<std::string>(&a)) {
        return "\"" + *s + "\"";
    }
    return "#" + std::to_string(std::get<JavaRef>(a));
}

std::string ArgList(std::span<const JavaArg> args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The separator goes before every argument but the first: two arguments give ("a", #3),
        // none give ().
        out += (i > 0 ? ", " : "") + Quote(args[i]);
    }
    return out + ")";
}

}  // namespace

JavaRef RecordingAndroidBridge::FindClass(std::string_view className) {
    // Looking up one class twice gives two different references, since no name is mapped to its
    // number.
    const JavaRef r = Next();
    calls.push_back("FindClass " + std::string(className) + " -> #" + std::to_string(r));
    return r;
}

JavaRef RecordingAndroidBridge::NewObject(JavaRef javaClass, std::span<const JavaArg> args) {
    const JavaRef r = Next();
    calls.push_back("NewObject #" + std::to_string(javaClass) + ArgList(args) + " -> #" +
                    std::to_string(r));
    return r;
}

std::string RecordingAndroidBridge::GetStaticString(JavaRef javaClass, std::string_view field) {
    calls.push_back("GetStatic #" + std::to_string(javaClass) + " " + std::string(field));
    // The values the phone's intent class gives these fields.
    if (field == "ACTION_SEND")
        return "android.intent.action.SEND";
    if (field == "EXTRA_SUBJECT")
        return "android.intent.extra.SUBJECT";
    if (field == "EXTRA_TEXT")
        return "android.intent.extra.TEXT";
    // Any other field gives an empty string, but the request has been recorded all the same.
    return {};
}

JavaRef RecordingAndroidBridge::Call(JavaRef object, std::string_view method,
                                     std::span<const JavaArg> args) {
    const JavaRef r = Next();
    calls.push_back("Call #" + std::to_string(object) + " " + std::string(method) + ArgList(args) +
                    " -> #" + std::to_string(r));
    return r;
}

JavaRef RecordingAndroidBridge::CallStatic(JavaRef javaClass, std::string_view method,
                                           std::span<const JavaArg> args) {
    const JavaRef r = Next();
    calls.push_back("CallStatic #" + std::to_string(javaClass) + " " + std::string(method) +
                    ArgList(args) + " -> #" + std::to_string(r));
    return r;
}

JavaRef RecordingAndroidBridge::CurrentActivity() {
    const JavaRef r = Next();
    calls.push_back("CurrentActivity -> #" + std::to_string(r));
    return r;
}

class RecordingAdClient::Interstitial final : public InterstitialAd {
  public:
    Interstitial(RecordingAdClient& client, bool online) : client_(client), online_(online) {}
    void LoadAd(const AdRequest& /*request*/) override {
        ++client_.interstitialLoads;
        // Offline, the load is counted but the ad stays unloaded, so Show then does nothing.
        loaded_ = online_;
    }
    [[nodiscard]] bool IsLoaded() const override { return loaded_; }
    void Show() override {
        // One load pays for one show: a second Show without another LoadAd is not counted.
        if (loaded_) {
            ++client_.interstitialShows;
            loaded_ = false;
        }
    }

  private:
    RecordingAdClient& client_;
    bool online_;
    bool loaded_{false};
};

void RecordingAdClient::Initialize(std::string_view id) {
    ++initialised;
    appId = id;
}

void RecordingAdClient::LoadBanner(std::string_view adUnitId, AdSize /*size*/,
                                   AdPosition /*position*/, const AdRequest& /*request*/) {
    ++bannerRequests;
    bannerUnit = adUnitId;
}

InterstitialAd& RecordingAdClient::CreateInterstitial(std::string_view adUnitId) {
    interstitialUnit = adUnitId;
    ++interstitialsCreated;
    // Replacing current_ destroys the previous interstitial, so a reference from an earlier call
    // must not be used after this one.
    current_ = std::make_unique<Interstitial>(*this, online_);
    return *current_;
}

}  // namespace engine
