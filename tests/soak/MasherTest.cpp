// The button masher, one of the soak runs (ORBIVALE_SOAK_HOURS makes it long too): a player who
// presses whatever button is on screen, the back key (Escape) and swipes, at random frames and
// above all on the very frames on which a timed sequence takes a step, through every scene from
// the home menus on. It rests now and then, and each frame the game is checked for the traps a
// player can fall into:
//   - within 10 s after the last press the game has run (time scale 1 and the hero free, or no
//     hero at all) or has shown a pause page whose RESUME can make it run;
//   - a hero held by a death, a win, the opening or a ghost-eaten freeze never moves;
//   - the pause page never shows together with the game-over page.

#include <gtest/gtest.h>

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
#include "game/frontend/BackKey.hpp"
#include "game/hero/Nomlet.hpp"
#include "game/maze/Node.hpp"
#include "game/play/GameBoard.hpp"
#include "tests/soak/PlayRun.hpp"

namespace {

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

// The game runs, or shows a page from which it can be made to run.
bool Live(engine::Engine& e, const engine::Scene& scene) {
    if (Shown(scene, "PausePage") && Shown(scene, "ResumeButton")) {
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
    Masher(std::uint64_t seed, std::int32_t unlocked) : run_(seed), swiper_(seed) {
        if (unlocked > 0) {
            run_.eng->store().SetInt(game::keys::kLevelPref, unlocked);
            run_.eng->store().SetInt(game::keys::kCompleteLevel, 1);
        }
    }

    // Plays `seconds` of real time from the home scene `first`; the first broken rule, or an
    // empty string.
    std::string Play(const char* first, double seconds) {
        engine::Engine& e = *run_.eng;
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

    void Act(engine::Engine& e, double now) {
        swiper_.Drive(e, 9);
        if (now >= restUntil_ && swiper_.Next() % 400 == 0) {
            // A rest longer than the rescue window: the game must get going on its own. Some
            // rests are long enough for the ghosts to end the game.
            restUntil_ = now + kRescueSeconds + 1.0 + (swiper_.Next() % 40);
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
        const std::uint32_t what = swiper_.Next() % 10;
        if (what == 0) {
            e.input().ReleaseKey(engine::Key::Escape);
            game::HandleBackKeyAndFocus(e, false);
            Note(now, stepping ? "escape on a step" : "escape");
        } else if (what == 1) {
            game::HandleBackKeyAndFocus(e, true);
            Note(now, stepping ? "focus lost on a step" : "focus lost");
        } else {
            std::vector<engine::SceneObject*> buttons;
            for (engine::SceneObject* o : scene.ActiveObjects()) {
                const auto* b = o->GetComponent<engine::Button>();
                if (b != nullptr && b->enabled && b->interactable) {
                    buttons.push_back(o);
                }
            }
            if (buttons.empty()) {
                return;
            }
            engine::SceneObject* o = buttons[swiper_.Next() % buttons.size()];
            e.QueuePress(*o);
            Note(now, (stepping ? "on a step " : "") + o->name());
        }
        ++presses_;
        lastPress_ = now;
        liveSincePress_ = false;
    }

    std::string Check(engine::Engine& e, double now) {
        engine::Scene& scene = *e.activeScene();
        seen_.insert(scene.name());
        if (Live(e, scene)) {
            liveSincePress_ = true;
        } else if (!liveSincePress_ && now - lastPress_ >= kRescueSeconds) {
            std::ostringstream out;
            out << "stuck " << kRescueSeconds << " s after the last press (time scale "
                << e.time().timeScale << ", pause page " << Shown(scene, "PausePage") << ")";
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
        return {};
    }

    soak::PlayRun run_;
    soak::Swiper swiper_;
    std::deque<std::string> trail_;
    std::set<std::string> seen_;
    double restUntil_{0.0};
    double lastPress_{0.0};
    bool liveSincePress_{true};
    bool wasHeld_{false};
    engine::Vec2 heroAt_{};
    int presses_{0};
};

TEST(Soak, AButtonMasherIsNeverTrappedInAnyScene) {
    // Twenty minutes each from each of the home scenes, half of them on a fresh install (the
    // first levels and the menus), half with every puzzle level open (every level scene).
    double seconds = 20.0 * 60.0;
    if (const char* h = std::getenv("ORBIVALE_SOAK_HOURS")) {
        seconds = std::strtod(h, nullptr) * 3600.0 / 12.0;  // a long soak shares its hours out
    }
    std::set<std::string> seen;
    std::vector<std::string> every;
    for (std::uint64_t seed = 21; seed <= 32; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Masher masher(seed, seed % 2 == 1 ? 0 : 10);
        const char* homes[] = {"GameMenu", "GameMenu1", "GameMenu2"};
        EXPECT_EQ(masher.Play(homes[seed % 3], seconds), "");
        EXPECT_GT(masher.presses(), 100);
        seen.insert(masher.seen().begin(), masher.seen().end());
        every = masher.buildOrder();
    }
    for (const std::string& scene : every) {
        EXPECT_TRUE(seen.contains(scene)) << "the masher never reached " << scene;
    }
}

}  // namespace
