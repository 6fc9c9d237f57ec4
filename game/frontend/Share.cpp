/*
 * Builds the message for a replay and hands it to Android's share chooser. ShareReplay composes
 * the text through ReplayShareText, which ends it with the link from ReplayLink, and Share then
 * makes the Java calls through the engine's bridge.
 */
#include "game/frontend/Share.hpp"

#include <array>

#include "engine/Engine.hpp"
#include "game/GameState.hpp"
#include "game/services/BuildSettings.hpp"

namespace game {

void Share(engine::Engine& e, std::string_view subject, std::string_view text) {
    engine::AndroidBridge& bridge = e.android();
    const engine::JavaRef intentClass = bridge.FindClass("android.content.Intent");
    const engine::JavaRef intent = bridge.NewObject(intentClass, {});
    // The action and the extra names are read from the Intent class itself, so they are the
    // platform's own constants and not copies of them.
    const std::array<engine::JavaArg, 1> action{bridge.GetStaticString(intentClass, "ACTION_SEND")};
    bridge.Call(intent, "setAction", action);
    // The type tells Android which apps can take the message; here, those that accept plain text.
    const std::array<engine::JavaArg, 1> type{std::string("text/plain")};
    bridge.Call(intent, "setType", type);
    const std::array<engine::JavaArg, 2> subjectExtra{
        bridge.GetStaticString(intentClass, "EXTRA_SUBJECT"), std::string(subject)};
    bridge.Call(intent, "putExtra", subjectExtra);
    const std::array<engine::JavaArg, 2> textExtra{
        bridge.GetStaticString(intentClass, "EXTRA_TEXT"), std::string(text)};
    bridge.Call(intent, "putExtra", textExtra);
    const engine::JavaRef activity = bridge.CurrentActivity();
    // The send intent is wrapped in a chooser intent, and it is the chooser that is started, so
    // the player picks the app.
    const std::array<engine::JavaArg, 2> chooserArgs{intent, std::string("Share Via")};
    const engine::JavaRef chooser = bridge.CallStatic(intentClass, "createChooser", chooserArgs);
    const std::array<engine::JavaArg, 1> start{chooser};
    bridge.Call(activity, "startActivity", start);
}

std::string ReplayLink(const GameState& state, const replay::Replay& r) {
    return replay::Link(state.linkPage.empty() ? settings::kWebUrl : state.linkPage, r);
}

std::string ReplayShareText(const GameState& state, const replay::Replay& r) {
    std::string text = "Watch my game of Orbivale: " + std::to_string(r.result.score);
    // Two players taking turns: both scores.
    if (r.result.scoreTwo && *r.result.scoreTwo != 0) {
        text += " and " + std::to_string(*r.result.scoreTwo);
    }
    text += " points";
    // An endless game with 1200 and 900 at level 5 reads "1200 and 900 points, level 5"; a puzzle
    // game with 800 on level 2 reads "800 points on puzzle level 2".
    text += r.endless ? ", level " + std::to_string(r.result.level)
                      : " on puzzle level " + std::to_string(r.result.level);
    return text + ". " + ReplayLink(state, r);
}

void ShareReplay(engine::Engine& e, const replay::Replay& r) {
    Share(e, kReplayShareSubject, ReplayShareText(State(e), r));
}

}  // namespace game
