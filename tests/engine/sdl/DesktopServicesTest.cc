/*
 * Plays the desktop versions of the share bridge and the URL opener through their public calls and
 * checks what they give back. A share is a chain of refs: the intent class, an intent made from
 * it, its action and extras, a chooser over it, and a start on the activity. The request exists
 * only once the last link is made, and TakeRequest empties it. ShareAsTheGameDoes walks the whole
 * chain, while SendIntent, Chooser and Start are separate links, so that a case can break a single
 * one. The address tests ask the static checks of SdlUrlOpener and then follow one opener's
 * notice.
 */
#include "engine/sdl/DesktopServices.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "SdlTestSupport.hpp"

namespace {

using engine::JavaArg;
using engine::JavaRef;
using engine::sdl::DesktopShareBridge;
using engine::sdl::SdlUrlOpener;

// The class name the bridge must know: FindClass answers it with a nonzero ref, and with the same
// ref every time.
constexpr const char* kIntent = "android.content.Intent";

// The calls the menu's share button makes, in its order.
void ShareAsTheGameDoes(engine::AndroidBridge& bridge, const std::string& subject,
                        const std::string& body) {
    const JavaRef intentClass = bridge.FindClass(kIntent);
    const JavaRef intent = bridge.NewObject(intentClass, {});
    // The action text is read from the class by field name, not written out here, so the bridge
    // both hands out the constant and recognises it when it comes back.
    const std::array<JavaArg, 1> action{bridge.GetStaticString(intentClass, "ACTION_SEND")};
    bridge.Call(intent, "setAction", action);
    const std::array<JavaArg, 1> type{std::string("text/plain")};
    bridge.Call(intent, "setType", type);
    // An extra is a key and a value. The key read here is what tells the bridge that the value is
    // the subject and not the text.
    const std::array<JavaArg, 2> subjectExtra{bridge.GetStaticString(intentClass, "EXTRA_SUBJECT"),
                                              subject};
    bridge.Call(intent, "putExtra", subjectExtra);
    const std::array<JavaArg, 2> textExtra{bridge.GetStaticString(intentClass, "EXTRA_TEXT"), body};
    bridge.Call(intent, "putExtra", textExtra);
    const JavaRef activity = bridge.CurrentActivity();
    const std::array<JavaArg, 2> chooserArgs{intent, std::string("Share Via")};
    // createChooser is a static call on the class. It takes the intent and a title, and that title
    // comes back as the request's title.
    const JavaRef chooser = bridge.CallStatic(intentClass, "createChooser", chooserArgs);
    const std::array<JavaArg, 1> start{chooser};
    // This call completes the share. It has to be made on the activity and be given the chooser;
    // given the bare intent, it makes no request.
    bridge.Call(activity, "startActivity", start);
}

TEST(DesktopShareBridge, TheGamesShareCallsMakeOneRequest) {
    DesktopShareBridge bridge;
    EXPECT_FALSE(bridge.TakeRequest().has_value());
    ShareAsTheGameDoes(bridge, "Orbivale", "I scored 4200 points!");
    const auto request = bridge.TakeRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->title, "Share Via");
    EXPECT_EQ(request->subject, "Orbivale");
    EXPECT_EQ(request->text, "I scored 4200 points!");
    EXPECT_FALSE(bridge.TakeRequest().has_value()) << "a request is taken once";

    // A second share is a fresh request, not a leftover of the first.
    ShareAsTheGameDoes(bridge, "Again", "Level 3");
    // Both fields differ from the first share, so a value left over from it would show up here.
    const auto second = bridge.TakeRequest();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->subject, "Again");
    EXPECT_EQ(second->text, "Level 3");
}

// One wrong call sequence. The name goes into the failure trace, because every case runs through
// the same expectation.
struct BadSequence {
    const char* name;
    std::function<void(DesktopShareBridge&)> run;
};

// Builds a complete send intent and returns it, for the cases that break only the ending.
JavaRef SendIntent(DesktopShareBridge& b) {
    const JavaRef cls = b.FindClass(kIntent);
    const JavaRef intent = b.NewObject(cls, {});
    const std::array<JavaArg, 1> action{b.GetStaticString(cls, "ACTION_SEND")};
    b.Call(intent, "setAction", action);
    const std::array<JavaArg, 2> text{b.GetStaticString(cls, "EXTRA_TEXT"), std::string("hi")};
    b.Call(intent, "putExtra", text);
    return intent;
}

// The receiver is a parameter so that a case can aim startActivity at something other than the
// activity.
void Start(DesktopShareBridge& b, JavaRef on, JavaRef what) {
    const std::array<JavaArg, 1> start{what};
    b.Call(on, "startActivity", start);
}

// The target is a JavaArg and not a JavaRef, so that a case can put a text where the intent
// belongs.
JavaRef Chooser(DesktopShareBridge& b, JavaRef cls, JavaArg target) {
    const std::array<JavaArg, 2> args{std::move(target), std::string("Share Via")};
    return b.CallStatic(cls, "createChooser", args);
}

TEST(DesktopShareBridge, CallsOutOfOrderOrOnUnknownRefsShareNothing) {
    const std::vector<BadSequence> cases = {
        {"start before anything was made",
         [](DesktopShareBridge& b) { Start(b, b.CurrentActivity(), 1); }},
        {"a chooser asked of the null class before the class was found",
         [](DesktopShareBridge& b) {
             // Ref 0 is null, the answer FindClass gives for an unknown name. Class and target are
             // both null here, so nothing real stands behind the chooser.
             const JavaRef chooser = Chooser(b, 0, JavaRef{0});
             Start(b, b.CurrentActivity(), chooser);
         }},
        {"the intent started without a chooser",
         [](DesktopShareBridge& b) { Start(b, b.CurrentActivity(), SendIntent(b)); }},
        {"the chooser started on the intent rather than the activity",
         [](DesktopShareBridge& b) {
             // The intent and its chooser are both complete; only the receiver of the start is
             // wrong.
             const JavaRef intent = SendIntent(b);
             Start(b, intent, Chooser(b, b.FindClass(kIntent), intent));
         }},
        {"a chooser over an unknown ref",
         [](DesktopShareBridge& b) {
             // No call in this case handed out 999, so there is no intent behind the chooser.
             Start(b, b.CurrentActivity(), Chooser(b, b.FindClass(kIntent), JavaRef{999}));
         }},
        {"a chooser over a text instead of an intent",
         [](DesktopShareBridge& b) {
             // The text spells the intent's own class name, to show that a name does not stand in
             // for a ref.
             Start(b, b.CurrentActivity(),
                   Chooser(b, b.FindClass(kIntent), std::string("android.content.Intent")));
         }},
        {"a chooser over a chooser",
         [](DesktopShareBridge& b) {
             // The inner chooser would share if it were started itself. Wrapped in a second one,
             // it is no longer an intent under a chooser.
             const JavaRef cls = b.FindClass(kIntent);
             const JavaRef inner = Chooser(b, cls, SendIntent(b));
             Start(b, b.CurrentActivity(), Chooser(b, cls, inner));
         }},
        {"an intent that never had its action set",
         [](DesktopShareBridge& b) {
             // SendIntent is not used because it sets the action. Without an action nothing marks
             // this intent as one that sends.
             const JavaRef cls = b.FindClass(kIntent);
             const JavaRef intent = b.NewObject(cls, {});
             Start(b, b.CurrentActivity(), Chooser(b, cls, intent));
         }},
        {"an object of a class the desktop does not know",
         [](DesktopShareBridge& b) {
             // Whether this lookup gives null or a ref makes no difference to the case: the object
             // made from it must not pass for an intent.
             const JavaRef other = b.FindClass("android.net.Uri");
             const JavaRef object = b.NewObject(other, {});
             Start(b, b.CurrentActivity(), Chooser(b, b.FindClass(kIntent), object));
         }},
        {"the field names read from the null class",
         [](DesktopShareBridge& b) {
             const JavaRef cls = b.FindClass(kIntent);
             const JavaRef intent = b.NewObject(cls, {});
             // The class was found, but the field is read from ref 0, so setAction receives a text
             // that must not count as the send action.
             const std::array<JavaArg, 1> action{b.GetStaticString(0, "ACTION_SEND")};
             b.Call(intent, "setAction", action);
             Start(b, b.CurrentActivity(), Chooser(b, cls, intent));
         }},
        {"calls with missing or mistyped arguments",
         [](DesktopShareBridge& b) {
             const JavaRef cls = b.FindClass(kIntent);
             const JavaRef intent = b.NewObject(cls, {});
             b.Call(intent, "setAction", {});
             // Wrong in two ways: a ref where a text key belongs, and no value after it.
             const std::array<JavaArg, 1> notText{JavaRef{7}};
             b.Call(intent, "putExtra", notText);
             b.Call(b.CurrentActivity(), "startActivity", {});
             // This last start is well formed, so the case also shows that the malformed calls
             // before it left no action on the intent.
             Start(b, b.CurrentActivity(), Chooser(b, cls, intent));
         }},
    };
    for (const BadSequence& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bridge for each case keeps refs and requests of one sequence from completing
        // another.
        DesktopShareBridge bridge;
        c.run(bridge);
        EXPECT_FALSE(bridge.TakeRequest().has_value());
    }
}

TEST(DesktopShareBridge, UnknownNamesGiveNullAndEmptyAnswers) {
    DesktopShareBridge bridge;
    EXPECT_EQ(bridge.FindClass("java.lang.String"), 0);
    // Null in gives null out, so a failed class lookup carries on down the chain as 0 instead of
    // turning into an object.
    EXPECT_EQ(bridge.NewObject(0, {}), 0);
    const JavaRef cls = bridge.FindClass(kIntent);
    EXPECT_NE(cls, 0);
    EXPECT_EQ(bridge.FindClass(kIntent), cls) << "one class, one ref";
    EXPECT_EQ(bridge.GetStaticString(cls, "EXTRA_STREAM"), "");
    EXPECT_EQ(bridge.CallStatic(cls, "parseUri", {}), 0);
    const JavaRef intent = bridge.NewObject(cls, {});
    EXPECT_EQ(bridge.Call(intent, "addFlags", {}), 0);
    // Class, intent and activity refs share one range of numbers. If two were equal, a start on
    // the intent could pass for a start on the activity.
    EXPECT_NE(bridge.CurrentActivity(), cls);
    EXPECT_NE(bridge.CurrentActivity(), intent);
}

TEST(DesktopShareBridge, TheSubjectAndTextGoOnTheClipboard) {
    // The drivers are chosen before the video subsystem starts, since SDL picks its video driver
    // at that moment.
    sdltest::UseHeadlessDrivers();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Some video drivers keep no clipboard; only one that reads back what it was given can
    // show what the share left on it.
    SDL_SetClipboardText("before");
    // SDL hands over a copy that the caller must release with SDL_free, here and at each later
    // read.
    char* probe = SDL_GetClipboardText();
    const bool works = probe != nullptr && std::string(probe) == "before";
    SDL_free(probe);
    if (!works) {
        // GTEST_SKIP returns from the test at once, so the subsystem is shut down first.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "this video driver keeps no clipboard";
    }
    DesktopShareBridge bridge;
    ShareAsTheGameDoes(bridge, "Orbivale", "Beat my 4200!");
    char* clip = SDL_GetClipboardText();
    ASSERT_NE(clip, nullptr);
    // The subject comes first, then a line break, then the text.
    EXPECT_EQ(std::string(clip), "Orbivale\nBeat my 4200!");
    SDL_free(clip);

    // A share that fails leaves the clipboard as it was.
    SDL_SetClipboardText("kept");
    // Starting the intent without a chooser is one of the sequences that share nothing.
    Start(bridge, bridge.CurrentActivity(), SendIntent(bridge));
    clip = SDL_GetClipboardText();
    // A null answer becomes an empty text, so the comparison fails cleanly; building a std::string
    // from null is undefined.
    EXPECT_EQ(std::string(clip != nullptr ? clip : ""), "kept");
    SDL_free(clip);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SdlUrlOpener, OnlyWebAddressesAreOpened) {
    // The scheme matches in either case, and something must follow the slashes. A space or a line
    // break rules the address out wherever it stands, even in front.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"HTTPS://example.org", true},
        {"https://", false},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.org", false},
        {"", false},
        {" https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
    };
    for (const auto& [url, web] : cases) {
        EXPECT_EQ(SdlUrlOpener::IsWebAddress(url), web) << url;
    }
}

TEST(SdlUrlOpener, PlaceholderAddressesOpenNothingAndAskForTheNoticeOnce) {
    struct Case {
        const char* url;
        bool placeholder;
    };
    // The host alone decides, without its user, port, letter case or final dot. A reserved name
    // must be the end of the host and start at a dot: "shop.example.com" counts, but
    // "notexample.com" does not, nor does "example.invalid.real-shop.com", which ends in another
    // domain. Without a scheme the answer is no.
    for (const Case c :
         {Case{"https://store.example.invalid/apps/orbivale", true},
          Case{"https://STORE.Example.INVALID./developer", true},
          Case{"http://user@shop.example.com:8080/x", true}, Case{"https://example.org", true},
          Case{"https://games.test/orbivale?ref=menu", true},
          Case{"https://example.invalid.real-shop.com/orbivale", false},
          Case{"https://notexample.com/app", false},
          Case{"https://apps.real-store.com/orbivale", false},
          Case{"store.example.invalid", false}}) {
        EXPECT_EQ(SdlUrlOpener::IsPlaceholder(c.url), c.placeholder) << c.url;
    }
    SdlUrlOpener opener;
    EXPECT_FALSE(opener.TakeNoPageNotice());
    // Opening a placeholder raises the notice, and TakeNoPageNotice lowers it as it reads it.
    opener.OpenURL("https://store.example.invalid/apps/orbivale");
    EXPECT_TRUE(opener.TakeNoPageNotice());
    EXPECT_FALSE(opener.TakeNoPageNotice()) << "one notice per ask";
    opener.OpenURL("ftp://files.example.invalid/");  // not a web address: nothing at all
    EXPECT_FALSE(opener.TakeNoPageNotice());
}

TEST(DesktopShareBridge, TheShareTextLeavesPlaceholderAddressesOut) {
    struct Case {
        const char* body;
        const char* shared;
    };
    // An address goes together with one of the spaces around it: "Get it: ADDRESS and beat 4200"
    // becomes "Get it: and beat 4200". At the end of the text no space is left behind, and a real
    // address stays.
    for (const Case c :
         {Case{"https://store.example.invalid/apps/orbivale", ""},
          Case{"Play Orbivale! https://store.example.invalid/apps/orbivale", "Play Orbivale!"},
          Case{"Get it: https://store.example.invalid/a and beat 4200", "Get it: and beat 4200"},
          Case{"Get it at https://apps.real-store.com/orbivale",
               "Get it at https://apps.real-store.com/orbivale"}}) {
        DesktopShareBridge bridge;
        ShareAsTheGameDoes(bridge, "Orbivale", c.body);
        const auto request = bridge.TakeRequest();
        // A request is made even when the body was nothing but a placeholder and the text is now
        // empty.
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->text, c.shared) << c.body;
        EXPECT_EQ(request->subject, "Orbivale");
    }
}

}  // namespace
