#include "engine/sdl/DesktopServices.hpp"

#include <SDL.h>

namespace engine::sdl {

namespace {
constexpr std::string_view kIntent = "android.content.Intent";

std::string TextOf(std::span<const JavaArg> args, std::size_t i) {
    if (i < args.size()) {
        if (const auto* s = std::get_if<std::string>(&args[i])) {
            return *s;
        }
    }
    return {};
}

JavaRef RefOf(std::span<const JavaArg> args, std::size_t i) {
    if (i < args.size()) {
        if (const auto* r = std::get_if<JavaRef>(&args[i])) {
            return *r;
        }
    }
    return 0;
}
}  // namespace

void SdlUrlOpener::OpenURL(std::string_view url) {
    // Only web addresses: the settings name them, but nothing else is ours to open.
    const std::string u(url);
    if (u.rfind("https://", 0) == 0 || u.rfind("http://", 0) == 0) {
        SDL_OpenURL(u.c_str());
    }
}

JavaRef DesktopShareBridge::FindClass(std::string_view className) {
    if (className != kIntent) {
        return 0;
    }
    if (intentClass_ == 0) {
        intentClass_ = Next();
    }
    return intentClass_;
}

JavaRef DesktopShareBridge::NewObject(JavaRef javaClass, std::span<const JavaArg> /*args*/) {
    if (javaClass == 0 || javaClass != intentClass_) {
        return 0;
    }
    const JavaRef r = Next();
    intents_[r] = Intent{};
    return r;
}

std::string DesktopShareBridge::GetStaticString(JavaRef javaClass, std::string_view field) {
    if (javaClass != intentClass_) {
        return {};
    }
    if (field == "ACTION_SEND") return "android.intent.action.SEND";
    if (field == "EXTRA_SUBJECT") return "android.intent.extra.SUBJECT";
    if (field == "EXTRA_TEXT") return "android.intent.extra.TEXT";
    return {};
}

JavaRef DesktopShareBridge::Call(JavaRef object, std::string_view method,
                                 std::span<const JavaArg> args) {
    if (object == activity_ && activity_ != 0 && method == "startActivity") {
        const auto chooser = intents_.find(RefOf(args, 0));
        if (chooser == intents_.end()) {
            return 0;
        }
        const auto offered = intents_.find(chooser->second.wraps);
        if (offered == intents_.end()) {
            return 0;
        }
        ShareRequest r;
        r.title = chooser->second.chooserTitle;
        r.subject = offered->second.extras["android.intent.extra.SUBJECT"];
        r.text = offered->second.extras["android.intent.extra.TEXT"];
        const std::string clip = r.subject.empty() ? r.text : r.subject + "\n" + r.text;
        SDL_SetClipboardText(clip.c_str());
        pending_ = std::move(r);
        return 0;
    }
    const auto it = intents_.find(object);
    if (it == intents_.end()) {
        return 0;
    }
    Intent& intent = it->second;
    if (method == "setAction") {
        intent.action = TextOf(args, 0);
    } else if (method == "setType") {
        intent.type = TextOf(args, 0);
    } else if (method == "putExtra") {
        intent.extras[TextOf(args, 0)] = TextOf(args, 1);
    }
    return object;
}

JavaRef DesktopShareBridge::CallStatic(JavaRef javaClass, std::string_view method,
                                       std::span<const JavaArg> args) {
    if (javaClass != intentClass_ || method != "createChooser") {
        return 0;
    }
    const JavaRef r = Next();
    Intent chooser;
    chooser.wraps = RefOf(args, 0);
    chooser.chooserTitle = TextOf(args, 1);
    intents_[r] = chooser;
    return r;
}

JavaRef DesktopShareBridge::CurrentActivity() {
    if (activity_ == 0) {
        activity_ = Next();
    }
    return activity_;
}

std::optional<ShareRequest> DesktopShareBridge::TakeRequest() {
    std::optional<ShareRequest> r = std::move(pending_);
    pending_.reset();
    return r;
}

}  // namespace engine::sdl
