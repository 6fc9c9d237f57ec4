/*
 * Opens web addresses and turns the phone's share calls into a desktop share. The bridge
 * understands one sequence: find the intent class, create an intent, fill it through Call, wrap it
 * with createChooser, then call startActivity on the current activity. That last step fills the
 * clipboard and leaves a ShareRequest for TakeRequest to collect. References are numbers from one
 * counter starting at 1, so 0 serves as null and as the answer to whatever is not understood.
 * Placeholder addresses are neither opened nor shared.
 */
#include "engine/sdl/DesktopServices.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace engine::sdl {

namespace {
constexpr std::string_view kIntent = "android.content.Intent";
constexpr std::string_view kActionSend = "android.intent.action.SEND";
constexpr std::string_view kExtraSubject = "android.intent.extra.SUBJECT";
constexpr std::string_view kExtraText = "android.intent.extra.TEXT";

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               // The casts matter: tolower is undefined for a negative char, which a byte above
               // 127 can be.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// A missing argument or one of another type reads as empty text, and in RefOf as 0, so callers
// need not check the argument count.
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

bool SdlUrlOpener::IsWebAddress(std::string_view url) {
    const bool web = StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "http://");
    // A control character or a space has no place in an address and could be read by the
    // desktop's opener as something other than one.
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
    });
    const std::size_t scheme = url.find("://");
    return web && clean && scheme != std::string_view::npos && url.size() > scheme + 3;
}

bool SdlUrlOpener::IsPlaceholder(std::string_view url) {
    if (!IsWebAddress(url)) {
        return false;
    }
    std::string host(url.substr(url.find("://") + 3));
    // The path, query and fragment go first, so that an @ or a colon in them is not taken for part
    // of the host. Then go the user name, the port and trailing dots: Shop.Test.:443/x shrinks to
    // Shop.Test.:443, Shop.Test. and Shop.Test, and is compared as shop.test.
    host.resize(std::min(host.find_first_of("/?#"), host.size()));
    if (const std::size_t at = host.rfind('@'); at != std::string::npos) {
        host.erase(0, at + 1);
    }
    host.resize(std::min(host.find(':'), host.size()));
    while (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto under = [&host](std::string_view name) {
        // The dot before the name is required: shop.test is under test, but contest is not.
        return host == name || (host.size() > name.size() &&
                                host.compare(host.size() - name.size(), name.size(), name) == 0 &&
                                host[host.size() - name.size() - 1] == '.');
    };
    return under("invalid") || under("example") || under("test") || under("example.com") ||
           under("example.net") || under("example.org");
}

std::string SdlUrlOpener::WithoutPlaceholders(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        // A word ends at a space or a line break, or at the end of the text. A dropped word takes
        // the separator after it along, so no double space is left; one left at the very end is
        // trimmed below.
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (!IsPlaceholder(word)) {
            out += word;
            if (end < text.size()) {
                out += text[end];
            }
        }
        at = end + 1;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) {
        out.pop_back();
    }
    return out;
}

void SdlUrlOpener::OpenURL(std::string_view url) {
    // This test has to come first, since every placeholder also passes IsWebAddress and would be
    // opened.
    if (IsPlaceholder(url)) {
        noPage_ = true;  // a dead page is no answer: the player is told instead
        return;
    }
    // Only web addresses: the settings name them, but nothing else is ours to open.
    if (IsWebAddress(url)) {
        // SDL needs a terminated string, which a string_view does not promise, hence the copy.
        SDL_OpenURL(std::string(url).c_str());
    }
}

JavaRef DesktopShareBridge::FindClass(std::string_view className) {
    if (className != kIntent) {
        return 0;
    }
    // The class keeps one reference for good, because the other methods recognise it by comparing
    // with intentClass_.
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
    // Null is no class, even before the intent class was ever looked up.
    if (javaClass == 0 || javaClass != intentClass_) {
        return {};
    }
    if (field == "ACTION_SEND") {
        return std::string(kActionSend);
    }
    if (field == "EXTRA_SUBJECT") {
        return std::string(kExtraSubject);
    }
    if (field == "EXTRA_TEXT") {
        return std::string(kExtraText);
    }
    return {};
}

JavaRef DesktopShareBridge::Call(JavaRef object, std::string_view method,
                                 std::span<const JavaArg> args) {
    if (object == activity_ && activity_ != 0 && method == "startActivity") {
        // Only a chooser over a send intent is a share; anything else starts nothing here.
        const auto chooser = intents_.find(RefOf(args, 0));
        if (chooser == intents_.end() || !chooser->second.chooser) {
            return 0;
        }
        const auto offered = intents_.find(chooser->second.wraps);
        if (offered == intents_.end() || offered->second.action != kActionSend) {
            return 0;
        }
        const auto extra = [&offered](std::string_view key) {
            const auto it = offered->second.extras.find(std::string(key));
            return it == offered->second.extras.end() ? std::string() : it->second;
        };
        ShareRequest r;
        r.title = chooser->second.chooserTitle;
        r.subject = extra(kExtraSubject);
        // A placeholder store address would send whoever receives the share to a dead page.
        r.text = SdlUrlOpener::WithoutPlaceholders(extra(kExtraText));
        // Without a subject the text stands alone, with no empty first line.
        const std::string clip = r.subject.empty() ? r.text : r.subject + "\n" + r.text;
        SDL_SetClipboardText(clip.c_str());
        // A share not yet taken is replaced by the newer one.
        pending_ = std::move(r);
        return 0;
    }
    const auto it = intents_.find(object);
    if (it == intents_.end()) {
        return 0;
    }
    Intent& intent = it->second;
    if (intent.chooser) {
        return 0;  // a chooser is only ever started, never filled in
    }
    if (method == "setAction") {
        intent.action = TextOf(args, 0);
    } else if (method == "setType") {
        // An extra without a key falls through to the refusal below; one with a known key
        // overwrites the earlier value.
        intent.type = TextOf(args, 0);
    } else if (method == "putExtra" && !TextOf(args, 0).empty()) {
        intent.extras[TextOf(args, 0)] = TextOf(args, 1);
    } else {
        return 0;  // a method the desktop does not know does nothing
    }
    // Returning the same reference lets the caller chain the setters.
    return object;
}

JavaRef DesktopShareBridge::CallStatic(JavaRef javaClass, std::string_view method,
                                       std::span<const JavaArg> args) {
    if (javaClass == 0 || javaClass != intentClass_ || method != "createChooser") {
        return 0;
    }
    // The chooser offers a plain intent made here; a null, unknown or chooser ref is no target.
    const auto offered = intents_.find(RefOf(args, 0));
    if (offered == intents_.end() || offered->second.chooser) {
        return 0;
    }
    const JavaRef r = Next();
    Intent chooser;
    // Only the reference is kept, so changes made to the intent after this call still count when
    // the chooser is started.
    chooser.wraps = offered->first;
    chooser.chooserTitle = TextOf(args, 1);
    chooser.chooser = true;
    intents_[r] = chooser;
    return r;
}

JavaRef DesktopShareBridge::CurrentActivity() {
    // Created on first request and the same from then on; Call accepts startActivity on this
    // reference only.
    if (activity_ == 0) {
        activity_ = Next();
    }
    return activity_;
}

std::optional<ShareRequest> DesktopShareBridge::TakeRequest() {
    std::optional<ShareRequest> r = std::move(pending_);
    // A moved-from optional still holds a value, so without the reset the next call would report a
    // second share.
    pending_.reset();
    return r;
}

}  // namespace engine::sdl
