/*
 * Reads the engine's state and builds a JSON object from it, changing nothing in the game. Each
 * helper in the unnamed namespace makes one section from a scene, and Tracer::Frame puts the
 * sections together with the time, log and stored settings. Objects are looked up by name on each
 * call and no pointer to them is kept, so a scene change between calls needs no handling. The
 * state that moves on here is the pair of counts in Tracer::Services, so a second Frame call for
 * the same frame would report no services.
 */
#include "app/sim/Trace.hpp"

#include <cmath>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Rendering.hpp"
#include "engine/Scene.hpp"
#include "engine/Ui.hpp"
#include "engine/headless/Recorders.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/Node.hpp"
#include "game/play/GameBoard.hpp"

namespace sim {

using nlohmann::json;

namespace {

// The array holds x first, then y, so a direction of (0, 1) is written as [0.0, 1.0].
json Pair(engine::Vec2 v) {
    return json::array({v.x, v.y});
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// mode added later. The "?" is reached only by a value outside the four.
const char* ModeName(game::Mode m) {
    switch (m) {
        case game::Mode::Chase:
            return "Chase";
        case game::Mode::Scatter:
            return "Scatter";
        case game::Mode::Frightened:
            return "Frightened";
        case game::Mode::Consumed:
            return "Consumed";
    }
    return "?";
}

// An object with no SpriteRenderer gives an empty string rather than null, so the field is a
// string either way.
std::string SpriteOf(const engine::SceneObject& o) {
    const auto* r = o.GetComponent<engine::SpriteRenderer>();
    return r != nullptr ? std::string(r->sprite.Name()) : std::string();
}

// Needs an object active along with its parents and an enabled SpriteRenderer. Position plays no
// part, and an object drawn by some other component reads as not visible.
bool Visible(const engine::SceneObject& o) {
    const auto* r = o.GetComponent<engine::SpriteRenderer>();
    return o.activeInHierarchy() && r != nullptr && r->enabled;
}

// What the object shows: a running controller; one switched off, holding a frame of its own
// ("NAME (held)"), unless the game named a picture; or its still picture.
std::string LookOf(const engine::SceneObject& o) {
    if (const auto* a = o.GetComponent<engine::Animator>(); a != nullptr && a->controller) {
        if (a->enabled) {
            return std::string(a->controller.Name());
        }
        const auto* r = o.GetComponent<engine::SpriteRenderer>();
        // An object with no renderer counts as held too, since it has no picture to fall back on.
        // Only a renderer whose picture was named goes on to SpriteOf below.
        if (r == nullptr || !r->named()) {
            return std::string(a->controller.Name()) + " (held)";
        }
    }
    return SpriteOf(o);
}

// Gives null in a scene without a "Game" object that carries a GameBoard, so a reader can tell a
// menu from a board with zero scores.
json Board(const engine::Scene& scene) {
    const engine::SceneObject* game = scene.FindAny("Game");
    const auto* b = game != nullptr ? game->GetComponent<game::GameBoard>() : nullptr;
    if (b == nullptr) {
        return nullptr;
    }
    const game::GameState& G = game::State(scene.engine());
    // An inner list of two numbers becomes a JSON array, while the outer list of pairs led by
    // strings becomes an object. Scores and pellets are therefore [player one, player two].
    json board{{"score", {G.playerOneScore, G.playerTwoScore}},
               {"lives", G.nomletLives},
               {"level", G.playerOneLevel},
               {"pellets", {b->playerOnePelletsConsume, b->playerTwoPelletsConsume}},
               {"totalPellets", b->totalPellets},
               {"didStartDeath", b->didStartDeath},
               {"didStartConsumed", b->didStartConsumed},
               {"didIncrementLevel", b->didIncrementLevel},
               {"shouldBlink", b->shouldBlink},
               {"ghostConsumedRunningScore", G.ghostConsumedRunningScore},
               {"pause", G.pause}};
    // Whose turn it is, in two-player games alone: a one-player trace stays as it was.
    if (G.twoPlayerTurns()) {
        // The board's own "level" is player one's even on player two's turn, so both levels are
        // given here.
        board["turn"] = json{{"up", G.isPlayerOneUp ? 1 : 2},
                             {"levels", {G.playerOneLevel, G.playerTwoLevel}},
                             {"waitingLives", G.waitingLives}};
    }
    return board;
}

json Music(const engine::Scene& scene) {
    const engine::SceneObject* game = scene.FindAny("Game");
    const auto* s = game != nullptr ? game->GetComponent<engine::SoundSource>() : nullptr;
    // The test of s comes first because it also covers a missing game: s is null whenever game is,
    // so game is not dereferenced then. The GameBoard is required as well, so a "Game" object with
    // a sound source alone gives null.
    if (s == nullptr || game->GetComponent<game::GameBoard>() == nullptr) {
        return nullptr;
    }
    // A paused source is reported as not playing, even while isPlaying() is true.
    return json{{"clip", std::string(s->clip.Name())},
                {"playing", s->isPlaying() && !s->isPaused()},
                {"volume", s->volume()}};
}

json Hero(const engine::Scene& scene) {
    const engine::SceneObject* o = scene.FindAny("Nomlet");
    const auto* h = o != nullptr ? o->GetComponent<game::Nomlet>() : nullptr;
    if (h == nullptr) {
        return nullptr;
    }
    const auto* a = o->GetComponent<engine::Animator>();
    // The Animator is optional, unlike the Nomlet component: without one, "animating" is false and
    // the rest is still written.
    return json{{"x", o->position().x},
                {"y", o->position().y},
                {"direction", Pair(h->direction)},
                {"nextDirection", Pair(h->nextDirection)},
                {"orientation", Pair(h->orientation)},
                {"speed", h->speed},
                {"canMove", h->canMove},
                {"visible", Visible(*o)},
                {"scale", {o->localScale().x, o->localScale().y}},
                {"rotation", o->localEulerAngles().z},
                {"sprite", SpriteOf(*o)},
                {"animating", a != nullptr && a->enabled && a->controller.IsSet()}};
}

// Entries follow the scene's object order. No ghost is dropped for being hidden; "visible" tells
// that. A scene without ghosts gives an empty array, not null.
json Ghosts(const engine::Scene& scene) {
    json list = json::array();
    for (const auto& owned : scene.objects()) {
        const auto* g = owned->GetComponent<game::Ghost>();
        if (g == nullptr) {
            continue;
        }
        const engine::SceneObject& o = *owned;
        // Stays null while the ghost has no target node, which keeps that case apart from a target
        // at [0, 0].
        json target = nullptr;
        if (g->targetNode != nullptr) {
            target = Pair(g->targetNode->gameObject().position().xy());
        }
        list.push_back(json{{"name", o.name()},
                            {"type", game::NameOf(g->ghostType)},
                            {"x", o.position().x},
                            {"y", o.position().y},
                            {"mode", ModeName(g->currentMode)},
                            {"previousMode", ModeName(g->previousMode)},
                            {"direction", Pair(g->direction)},
                            {"speed", g->movespeed},
                            {"canMove", g->canMove},
                            {"visible", Visible(o)},
                            {"inHouse", g->isInGhostHouse},
                            {"target", target},
                            {"look", LookOf(o)}});
    }
    return list;
}

json Pages(const engine::Scene& scene) {
    const engine::SceneObject* game = scene.FindAny("Game");
    json pages = json::object();
    if (const auto* b = game != nullptr ? game->GetComponent<game::GameBoard>() : nullptr) {
        // The board's page pointers may be null; such a page counts as not shown, so these three
        // keys are present whenever there is a board.
        const auto shown = [](const engine::SceneObject* p) {
            return p != nullptr && p->activeInHierarchy();
        };
        pages["pause"] = shown(b->PausePage);
        pages["settings"] = shown(b->settingPage);
        pages["gameOver"] = shown(b->failedPage);
    }
    // These pages are found by name, and one the scene lacks gets no key: a missing key means no
    // such page, false means a page that is hidden.
    for (const char* name : {"HomePage", "SelectionMode", "LevelPage", "Loading"}) {
        if (const engine::SceneObject* p = scene.FindAny(name)) {
            pages[name] = p->activeInHierarchy();
        }
    }
    return pages;
}

// The sounds the frame started, one-shot or not; stops and pauses are left out.
json Sounds(engine::Engine& engine) {
    json sounds = json::array();
    for (const engine::SoundEvent& e : engine.soundEvents()) {
        if (e.kind != engine::SoundEvent::Kind::Play &&
            e.kind != engine::SoundEvent::Kind::PlayOnce) {
            continue;
        }
        // An event without a source name is kept, with an empty string as its source.
        sounds.push_back(json{{"source", e.sourceName != nullptr ? *e.sourceName : std::string()},
                              {"clip", std::string(e.clip.Name())},
                              {"oneShot", e.kind == engine::SoundEvent::Kind::PlayOnce}});
    }
    return sounds;
}

// The watched objects, in the order asked for; one the scene lacks is marked missing.
json Watched(const engine::Scene& scene, const std::vector<std::string>& watched) {
    json objects = json::array();
    for (const std::string& name : watched) {
        const engine::SceneObject* o = scene.FindAny(name);
        if (o == nullptr) {
            objects.push_back(json{{"name", name}, {"missing", true}});
            continue;
        }
        // "visible" looks at a SpriteRenderer alone, so an object with only a label or an Image
        // has it false; "enabled" below is the field to read for those.
        json entry{{"name", name},           {"active", o->activeInHierarchy()},
                   {"visible", Visible(*o)}, {"x", o->position().x},
                   {"y", o->position().y},   {"sprite", SpriteOf(*o)}};
        if (const auto* label = o->GetComponent<engine::TextLabel>()) {
            entry["text"] = label->text;
            entry["enabled"] = label->enabled;
        }
        // Runs after the label's part on purpose of order: on an object with both, the Image's
        // "enabled" replaces the label's, and its sprite replaces the renderer's.
        if (const auto* image = o->GetComponent<engine::Image>()) {
            entry["enabled"] = image->enabled;
            entry["sprite"] = std::string(image->sprite.Name());
        }
        objects.push_back(entry);
    }
    return objects;
}

// Copies the client's fields as they stand and resets none of them. With no current interstitial,
// "interstitialLoaded" is false.
json Ads(const engine::RecordingAdClient& ads) {
    const auto* current = ads.current();
    return json{{"initialised", ads.initialised},
                {"bannerRequests", ads.bannerRequests},
                {"interstitialLoads", ads.interstitialLoads},
                {"interstitialLoaded", current != nullptr && current->IsLoaded()},
                {"interstitialShows", ads.interstitialShows}};
}

}  // namespace

// The addresses opened and the bridge's calls since the last frame.
json Tracer::Services() {
    // Both keys start as empty arrays, so they are present even when a recorder is not set.
    json services{{"opened", json::array()}, {"android", json::array()}};
    if (urls != nullptr) {
        // The entries must be read before the count moves up. With 3 seen and 5 in total, the two
        // new ones are written and the count becomes 5; the other order would leave nothing to
        // write. If frames are skipped between calls, their entries are included in the next one.
        services["opened"] = urls->opened.Since(urlsSeen_);
        urlsSeen_ = urls->opened.total();
    }
    if (android != nullptr) {
        services["android"] = android->calls.Since(callsSeen_);
        callsSeen_ = android->calls.total();
    }
    return services;
}

json Tracer::Frame(engine::Engine& engine, std::uint64_t frame, double time) {
    json out;
    engine::Scene* scene = engine.activeScene();
    out["frame"] = frame;
    out["time"] = time;
    out["scene"] = scene != nullptr ? scene->name() : "";
    out["buildIndex"] = scene != nullptr ? scene->buildIndex() : -1;
    out["timeScale"] = engine.time().timeScale;
    // Only a slowed game says its pace, so a trace at full speed reads as it always has.
    if (engine.time().speed != 1.0f) {
        // The pace is a whole percentage, rounded to nearest: a speed of 0.5 is written as 50.
        out["speed"] = std::lround(engine.time().speed * 100.0f);
    }
    // An empty vector converts to an empty array, so "log" is an array even with no lines.
    // `carried` is not cleared here: whoever fills it has to empty it, or the same lines appear
    // again in the next object.
    json log = carried;
    for (const std::string& line : engine.log().frameLines()) {
        log.push_back(line);
    }
    out["log"] = std::move(log);
    // Made an object explicitly, since a default json is null and an empty store would then be
    // written as null instead of {}.
    json settings = json::object();
    for (const auto& [k, v] : engine.store().values()) {
        settings[k] = v;
    }
    out["settings"] = settings;
    out["sounds"] = Sounds(engine);
    json objects = json::array();
    // Without an active scene the game's sections are left out altogether and "objects" is an
    // empty array; with one, a section that does not apply is present as null or empty.
    if (scene != nullptr) {
        objects = Watched(*scene, watched);
        out["board"] = Board(*scene);
        out["music"] = Music(*scene);
        out["hero"] = Hero(*scene);
        out["ghosts"] = Ghosts(*scene);
        out["pages"] = Pages(*scene);
    }
    out["objects"] = objects;
    if (ads != nullptr) {
        out["ads"] = Ads(*ads);
    }
    out["services"] = Services();
    return out;
}

}  // namespace sim
