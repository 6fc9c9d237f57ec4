// The button masher, one of the soak runs (ORBIVALE_SOAK_HOURS makes it long too, and
// ORBIVALE_MASHER_SEEDS=400 runs 400 seeds of each kind rather than CI's short slice, and
// ORBIVALE_MASHER_SEED=68 runs that one seed alone, to replay a failure): a player
// who presses whatever button is on screen, the back key (Escape), the home page's keys and
// swipes, at random frames and above all on the very frames on which a timed sequence takes a
// step, through every scene from the home menus on. It rests now and then, and each frame the
// game is checked for the traps a player can fall into and for the rules play must keep:
//   - within 10 s of play after the last press (longer at a slower game speed, which slows
//     every sequence) the game has run (time scale 1 and the hero free, or no hero at all) or
//     has shown a pause page whose RESUME can make it run;
//   - a hero held by a death, a win, the opening or a ghost-eaten freeze never moves;
//   - the pause page never shows together with the game-over page;
//   - the hero keeps to the maze: it stands on a junction or on its start, or runs along the
//     corridor between two neighbouring junctions (a step past either end at most);
//   - while a death runs, nothing moves, whatever else ends meanwhile;
//   - a press that leaves a level hands the next scene what it set: HOME a cleared score,
//     RESTART a cleared score and full lives, whatever else that frame held;
//   - a game begun from a home scene starts with full lives (the options page's 3 or 5) and no
//     score, and lives never leave 0 to 5.
// One press in four has another in its frame (a button and the back key, or two buttons). Some
// runs keep to the puzzle levels: those whose start has no way left, where a life restarts
// standing still, and, played by the autopilot between the presses, every other one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/frontend/BackKey.hpp"
#include "game/frontend/Options.hpp"
#include "game/ghosts/Ghost.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/Node.hpp"
#include "game/play/GameBoard.hpp"
#include "tests/soak/PlayRun.hpp"

namespace {

// Seconds of play at full speed: a game played at 55 % takes 1 / 0.55 times as long over a
// death's sequence, so the window is counted on the play clock, not the wall clock.
constexpr double kRescueSeconds = 10.0;

bool Shown(const engine::Scene& scene, const char* name) {
    return scene.Find(name) != nullptr;
}

// Held by one of the game controller's own sequences, which alone may set the hero going.
bool HeldBySequence(const game::GameBoard& b) {
    return b.didStartDeath || b.didStartConsumed ||
           (b.ReadyText != nullptr && b.ReadyText->enabled) ||
           b.playerOnePelletsConsume == b.totalPellets;
}

bool IsHome(const std::string& scene) {
    return scene.starts_with("GameMenu");
}

// Where the hero may be: on a junction it stands on, on its start (put there for a new life), or
// on the corridor from the junction its run began at toward a neighbour of it, up to one step
// past either end (the arrival test comes before the step, and a reversal on the frame after
// such an overshoot leaves the hero that step behind the junction it now runs from).
std::string OffTheMaze(const game::Nomlet& hero, engine::Vec2 at) {
    const auto on = [&at](const game::Node* n) {
        return n != nullptr && (at - n->gameObject().position().xy()).SqrMagnitude() < 1e-6f;
    };
    if (on(hero.startingPosition) || on(hero.currentNode)) {
        return {};
    }
    const game::Node* from = hero.previousNode;
    const game::Node* to = hero.targetNode;
    const auto joined = [](const game::Node* a, const game::Node* b) {
        return std::find(a->neigbours.begin(), a->neigbours.end(), b) != a->neigbours.end();
    };
    if (hero.currentNode == nullptr && from != nullptr && to != nullptr &&
        (joined(from, to) || joined(to, from))) {
        const engine::Vec2 a = from->gameObject().position().xy();
        const engine::Vec2 d = to->gameObject().position().xy() - a;
        const float length = std::sqrt(d.SqrMagnitude());
        const engine::Vec2 u = d * (1.0f / length);
        const engine::Vec2 r = at - a;
        const float along = r.x * u.x + r.y * u.y;
        const float across = std::abs(r.x * u.y - r.y * u.x);
        const float step = hero.speed * soak::kFrame + 1e-3f;
        if (across < 1e-3f && along > -step && along < length + step) {
            return {};
        }
    }
    const auto place = [](const game::Node* n) {
        std::ostringstream p;
        if (n == nullptr) {
            p << "none";
        } else {
            p << "(" << n->gameObject().position().x << ", " << n->gameObject().position().y << ")";
        }
        return p.str();
    };
    std::ostringstream out;
    out << "the hero left the maze at (" << at.x << ", " << at.y << "): on "
        << place(hero.currentNode) << ", from " << place(from) << " to " << place(to)
        << ", heading (" << hero.direction.x << ", " << hero.direction.y << ")";
    return out.str();
}

// While a death runs everyone stands: only its own restart sets them going again.
std::string MovesInADeath(const engine::Scene& scene, const game::GameBoard& board,
                          const game::Nomlet& hero) {
    if (!board.didStartDeath) {
        return {};
    }
    std::string moving = hero.canMove ? "the hero" : "";
    scene.ForEachWithTag("Ghost", [&moving](engine::SceneObject& o) {
        const auto* g = o.GetComponent<game::Ghost>();
        if (moving.empty() && g != nullptr && g->canMove) {
            moving = o.name();
        }
    });
    return moving.empty() ? std::string{} : moving + " may move while a death runs";
}

// The game runs, or shows a page from which it can be made to run.
bool Live(engine::Engine& e, const engine::Scene& scene) {
    if (Shown(scene, "PausePage") && Shown(scene, "ResumeButton")) {
        return true;
    }
    // The options page over a paused level hides the pause page until its BACK.
    if (Shown(scene, "OptionsPage") && Shown(scene, "OptionsBackButton")) {
        return true;
    }
    if (e.time().timeScale != 1.0f) {
        return false;
    }
    engine::SceneObject* hero = scene.Find("Nomlet");
    return hero == nullptr || hero->GetComponent<game::Nomlet>()->canMove;
}

class Masher {
  public:
    // `steer`: the autopilot plays between the presses, rather than random swipes, so the hero
    // eats super pellets and meets ghosts as a good player does.
    Masher(std::uint64_t seed, std::int32_t unlocked, bool steer = false)
        : run_(seed), swiper_(seed), steer_(steer) {
        if (unlocked > 0) {
            run_.eng->store().SetInt(game::keys::kLevelPref, unlocked);
            run_.eng->store().SetInt(game::keys::kCompleteLevel, 1);
        }
    }

    // Plays `seconds` of real time from the scene `first`: a home scene, or a puzzle level
    // entered as its level-select button enters it. The first broken rule, or an empty string.
    std::string Play(const std::string& first, double seconds) {
        engine::Engine& e = *run_.eng;
        if (!IsHome(first)) {
            EnterPuzzleLevel(e, first);
        }
        if (!IsHome(first)) {
            aim_ = first;
        }
        std::string error;
        if (!e.scenes().LoadNow(first, error)) {
            return error;
        }
        const auto frames = static_cast<std::uint64_t>(seconds / soak::kFrame);
        for (std::uint64_t frame = 0; frame < frames; ++frame) {
            const double now = static_cast<double>(frame) * soak::kFrame;
            Act(e, now);
            e.RunFrame(soak::kFrame);
            if (e.scenes().quitRequested()) {
                break;  // a player who quits the game is done
            }
            std::string broken = Check(e, now);
            if (!broken.empty()) {
                std::ostringstream out;
                out << e.activeScene()->name() << " at " << now << " s: " << broken
                    << "\n  last actions:";
                for (const std::string& a : trail_) {
                    out << "\n    " << a;
                }
                return out.str();
            }
        }
        return {};
    }

    const std::set<std::string>& seen() const { return seen_; }
    const std::vector<std::string>& buildOrder() const { return run_.eng->scenes().buildOrder(); }
    int presses() const { return presses_; }

  private:
    void Note(double now, const std::string& what) {
        std::ostringstream line;
        line << now << " s " << run_.eng->activeScene()->name() << ": " << what;
        trail_.push_back(line.str());
        if (trail_.size() > 12) {
            trail_.pop_front();
        }
    }

    // What the level page's button for `level` does before it loads it.
    static void EnterPuzzleLevel(engine::Engine& e, const std::string& level) {
        const int index = e.scenes().BuildIndexOf(level);
        game::State(e).puzzleMode = true;
        game::State(e).endlessMode = false;
        e.store().SetInt(game::keys::kCompleteLevel, index);
        e.store().SetInt(game::keys::kLevelToken, 13 + index);
    }

    void Act(engine::Engine& e, double now) {
        if (steer_) {
            autopilot_.Drive(e);
        } else {
            swiper_.Drive(e, 9);
        }
        // A run aimed at one level goes back to it a few seconds after each trip home, as a
        // player picks it again on the level page.
        if (!aim_.empty() && IsHome(e.activeScene()->name())) {
            if (now - homeSince_ > 3.0 && !e.scenes().HasPendingLoad()) {
                EnterPuzzleLevel(e, aim_);
                e.scenes().LoadScene(aim_);
                Note(now, "back to " + aim_);
            }
        } else {
            homeSince_ = now;
        }
        if (now >= restUntil_ && swiper_.Next() % 400 == 0) {
            // A rest longer than the rescue window: the game must get going on its own. Some
            // rests are long enough for the ghosts to end the game.
            const double rest = kRescueSeconds + 1.0 + static_cast<double>(swiper_.Next() % 40);
            restUntil_ = now + rest / e.time().speed;
        }
        if (now < restUntil_) {
            return;
        }
        engine::Scene& scene = *e.activeScene();
        const bool stepping = scene.sequences().AnyDue(
            e.time().time + soak::kFrame * e.time().timeScale, e.time().frameCount);
        if (swiper_.Next() % (stepping ? 2 : 24) != 0) {
            return;
        }
        const char* when = stepping ? "on a step " : "";
        if (!PressOne(e, now, when)) {
            return;
        }
        // One press in four has another in the same frame: a second button, or the back key.
        if (swiper_.Next() % 4 == 0) {
            PressOne(e, now, "in the same frame ");
        }
        ++presses_;
        lastPress_ = now;
        playSincePress_ = 0.0;
        liveSincePress_ = false;
    }

    // The back key, a lost focus or a button on screen, queued for the coming frame; false
    // when the button chosen has none to press.
    bool PressOne(engine::Engine& e, double now, const std::string& when) {
        const std::uint32_t what = swiper_.Next() % 10;
        if (what == 0) {
            e.input().ReleaseKey(engine::Key::Escape);
            game::HandleBackKeyAndFocus(e, false);
            Note(now, when + "escape");
            return true;
        }
        if (what == 1) {
            game::HandleBackKeyAndFocus(e, true);
            Note(now, when + "focus lost");
            return true;
        }
        if (what == 2 && swiper_.Next() % 2 == 0) {
            // The home scene's keys: Return starts a game, Up and Down pick the players.
            static constexpr engine::Key kKeys[] = {engine::Key::Return, engine::Key::Up,
                                                    engine::Key::Down};
            static constexpr const char* kNames[] = {"return", "up", "down"};
            const std::uint32_t k = swiper_.Next() % 3;
            e.input().ReleaseKey(kKeys[k]);
            Note(now, when + kNames[k]);
            return true;
        }
        std::vector<engine::SceneObject*> buttons;
        for (engine::SceneObject* o : e.activeScene()->ActiveObjects()) {
            const auto* b = o->GetComponent<engine::Button>();
            if (b != nullptr && b->enabled && b->interactable) {
                buttons.push_back(o);
            }
        }
        if (buttons.empty()) {
            return false;
        }
        engine::SceneObject* o = buttons[swiper_.Next() % buttons.size()];
        e.QueuePress(*o);
        pressed_.push_back(o->name());
        Note(now, when + o->name());
        return true;
    }

    [[nodiscard]] bool Pressed(const char* name) const {
        return std::find(pressed_.begin(), pressed_.end(), name) != pressed_.end();
    }

    // What a scene change must hand over, checked once the new scene has started (a puzzle
    // level sets its own lives then): a frame's presses are final, and a game begins afresh.
    std::string CheckEntry(const engine::Scene& scene) {
        const bool level = !IsHome(scene.name());
        const bool restarted = level && !IsHome(leftScene_) && leftByRestart_;
        const bool begun = level && IsHome(leftScene_);
        const bool wentHome = !level && leftByHome_;
        std::ostringstream out;
        if ((restarted || begun || wentHome) && game::State(scene.engine()).playerOneScore != 0) {
            out << "score " << game::State(scene.engine()).playerOneScore;
        }
        const std::int32_t full = game::options::StartingLives(scene.engine().store());
        if ((restarted || begun) && game::State(scene.engine()).nomletLives != full) {
            out << (out.tellp() > 0 ? ", " : "") << "lives "
                << game::State(scene.engine()).nomletLives;
        }
        if (out.tellp() == 0) {
            return {};
        }
        const char* how = restarted ? "a restart" : begun ? "a new game" : "home";
        return std::string(how) + " from " + leftScene_ + " begins with " + out.str();
    }

    std::string Check(engine::Engine& e, double now) {
        // The play this frame's check counts is that of the frames before it, as the wall
        // clock's `now - lastPress_` is.
        const double played = playSincePress_;
        playSincePress_ += soak::kFrame * e.time().speed;
        engine::Scene& scene = *e.activeScene();
        seen_.insert(scene.name());
        std::string entry;
        if (entering_) {
            entering_ = false;
            entry = CheckEntry(scene);
        }
        if (e.sceneChanged()) {
            entering_ = true;
            leftScene_ = lastScene_;
            leftByHome_ = Pressed("HomeButton");
            leftByRestart_ = Pressed("RestartButton");
        }
        lastScene_ = scene.name();
        pressed_.clear();
        if (!entry.empty()) {
            return entry;
        }
        if (game::State(scene.engine()).nomletLives < 0 ||
            game::State(scene.engine()).nomletLives > game::options::kLives.back()) {
            return "lives " + std::to_string(game::State(scene.engine()).nomletLives);
        }
        if (Live(e, scene)) {
            liveSincePress_ = true;
        } else if (!liveSincePress_ && played >= kRescueSeconds - 1e-9) {
            std::ostringstream out;
            out << "stuck " << kRescueSeconds << " s of play (" << now - lastPress_
                << " s) after the last press (time scale " << e.time().timeScale << ", speed "
                << e.time().speed << ", pause page " << Shown(scene, "PausePage") << ")";
            return out.str();
        }
        if (Shown(scene, "PausePage") && Shown(scene, "FailedPage")) {
            return "the pause page shows with the game-over page";
        }
        engine::SceneObject* game = e.sceneChanged() ? nullptr : scene.Find("Game");
        engine::SceneObject* heroObject = e.sceneChanged() ? nullptr : scene.Find("Nomlet");
        const auto* board = game != nullptr ? game->GetComponent<game::GameBoard>() : nullptr;
        if (board == nullptr || heroObject == nullptr) {
            wasHeld_ = false;
            return {};
        }
        const auto* hero = heroObject->GetComponent<game::Nomlet>();
        const engine::Vec2 at = heroObject->position().xy();
        const bool held = HeldBySequence(*board);
        const bool toStart = hero->startingPosition != nullptr &&
                             at == hero->startingPosition->gameObject().position().xy();
        if (wasHeld_ && held && !(at == heroAt_) && !toStart) {
            std::ostringstream out;
            out << "the held hero moved from (" << heroAt_.x << ", " << heroAt_.y << ") to ("
                << at.x << ", " << at.y << ")";
            return out.str();
        }
        wasHeld_ = held;
        heroAt_ = at;
        if (std::string off = OffTheMaze(*hero, at); !off.empty()) {
            return off;
        }
        return MovesInADeath(scene, *board, *hero);
    }

    soak::PlayRun run_;
    soak::Swiper swiper_;
    bool steer_;
    std::string aim_;  // the level a run keeps to, if any
    double homeSince_{0.0};
    game::Autopilot autopilot_;
    std::deque<std::string> trail_;
    std::set<std::string> seen_;
    double restUntil_{0.0};
    double lastPress_{0.0};
    double playSincePress_{0.0};  // play-clock seconds (wall clock times game speed) since it
    bool liveSincePress_{true};
    bool wasHeld_{false};
    engine::Vec2 heroAt_{};
    int presses_{0};
    std::vector<std::string> pressed_;  // the buttons queued for the frame being run
    std::string lastScene_;
    std::string leftScene_;      // the scene the last load left
    bool leftByHome_{false};     // ... on a frame with a HOME press
    bool leftByRestart_{false};  // ... or a RESTART press
    bool entering_{false};       // the new scene's first frame is yet to be checked
};

// The seeds a test runs, from `first` on: ORBIVALE_MASHER_SEEDS of them, or `fallback` (CI's
// short slice); ORBIVALE_MASHER_SEED picks one seed alone, if it is among the test's own.
struct SeedRange {
    std::uint64_t begin;
    std::uint64_t end;
    bool one;  // a single seed picked by hand: the run reaches only what that seed reaches
};

SeedRange Seeds(std::uint64_t first, std::uint64_t fallback) {
    std::uint64_t count = fallback;
    if (const char* n = std::getenv("ORBIVALE_MASHER_SEEDS")) {
        count = std::max<std::uint64_t>(1, std::strtoull(n, nullptr, 10));
    }
    if (const char* one = std::getenv("ORBIVALE_MASHER_SEED")) {
        const std::uint64_t seed = std::strtoull(one, nullptr, 10);
        const bool ours = seed >= first && seed < first + std::max(count, std::uint64_t{1000});
        return ours ? SeedRange{seed, seed + 1, true} : SeedRange{first, first, true};
    }
    return {first, first + count, false};
}

// The level scenes whose start junction has no way left, the way every life sets off.
std::vector<std::string> BoxedInStarts() {
    soak::PlayRun run;
    std::vector<std::string> boxed;
    for (const std::string& name : run.eng->scenes().buildOrder()) {
        std::string error;
        if (IsHome(name) || !run.eng->scenes().LoadNow(name, error)) {
            continue;
        }
        run.eng->RunFrame(soak::kFrame);
        engine::SceneObject* o = run.eng->activeScene()->Find("Nomlet");
        const game::Node* start =
            o != nullptr ? o->GetComponent<game::Nomlet>()->startingPosition : nullptr;
        if (start != nullptr &&
            std::none_of(start->ValidDirection.begin(), start->ValidDirection.end(),
                         [](engine::Vec2 d) { return d == engine::Vec2::Left(); })) {
            boxed.push_back(name);
        }
    }
    return boxed;
}

TEST(Soak, AButtonMasherIsNeverTrappedInAnyScene) {
    // Twenty minutes each from each of the home scenes, half of them on a fresh install (the
    // first levels and the menus), half with every puzzle level open (every level scene).
    double seconds = 20.0 * 60.0;
    if (const char* h = std::getenv("ORBIVALE_SOAK_HOURS")) {
        seconds = std::strtod(h, nullptr) * 3600.0 / 12.0;  // a long soak shares its hours out
    }
    std::set<std::string> seen;
    std::vector<std::string> every;
    const SeedRange seeds = Seeds(21, 12);
    for (std::uint64_t seed = seeds.begin; seed < seeds.end; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Masher masher(seed, seed % 2 == 1 ? 0 : 10);
        const char* homes[] = {"GameMenu", "GameMenu1", "GameMenu2"};
        EXPECT_EQ(masher.Play(homes[seed % 3], seconds), "");
        EXPECT_GT(masher.presses(), 100);
        seen.insert(masher.seen().begin(), masher.seen().end());
        every = masher.buildOrder();
    }
    for (const std::string& scene : every) {
        EXPECT_TRUE(seeds.one || seen.contains(scene)) << "the masher never reached " << scene;
    }
}

// Five minutes a seed from a puzzle level, with presses piled onto the frames on which the
// death and restart sequences step. Random swipes play the levels whose start has no way left,
// where a life restarts standing still; the autopilot plays every puzzle level in turn, eating
// super pellets and meeting ghosts, chasing and frightened, as a good player does.
TEST(Soak, AMasherInThePuzzleLevelsBreaksNoRule) {
    const std::vector<std::string> boxed = BoxedInStarts();
    ASSERT_FALSE(boxed.empty()) << "no level starts against a wall any more: aim elsewhere";
    const SeedRange seeds = Seeds(101, 2);
    for (std::uint64_t seed = seeds.begin; seed < seeds.end; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const bool steer = seed % 2 == 1;
        const std::string level = steer ? "Level" + std::to_string(14 + (seed / 2) % 9)
                                        : boxed[(seed / 2) % boxed.size()];
        Masher masher(seed, 9, steer);
        EXPECT_EQ(masher.Play(level, 5.0 * 60.0), "");
    }
}

}  // namespace
