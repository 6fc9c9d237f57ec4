// The game's pages as a player's taps meet them: a page takes the taps inside it, and nothing
// on the menu pages lies over anything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "engine/sdl/CanvasLayout.hpp"
#include "engine/sdl/SdlInput.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/play/GameBoard.hpp"

namespace {

using engine::sdl::CanvasRect;
using engine::sdl::PlaceOnCanvas;
using engine::sdl::SdlInput;

// Drives a real engine over the scene files with no window: a test picks a scene, queues presses,
// runs frames for them to take effect, then asks what a tap or key would reach. The fields are
// declared in the order they depend on each other: the engine is handed a pointer to the store,
// and the game holds on to engine and files, so reordering them would build one from another that
// does not exist yet.
struct Game {
    engine::SettingsStore store;
    engine::Engine eng{engine::Services{&store, nullptr, nullptr, nullptr}};
    game::SceneFiles files{ORBIVALE_SCENES_DIR};
    game::Game game{eng, files};

    explicit Game(const char* scene) {
        // Set before the load, so the scene is already in endless mode when it loads and runs its
        // first frame.
        game.state().endlessMode = true;
        std::string error;
        EXPECT_TRUE(eng.scenes().LoadNow(scene, error)) << error;
        eng.RunFrame(1.0f / 60.0f);
    }
    engine::Scene& scene() { return *eng.activeScene(); }
    // Steps whole frames of 1/60 s until the time is covered, so 4.5 s is about 270 frames and any
    // positive time runs at least one.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            eng.RunFrame(1.0f / 60.0f);
        }
    }
    // Where a tap on the middle of that button lands.
    engine::SceneObject* TapOn(const char* name) {
        // The name must belong to an object with a Button, since both lookups are dereferenced
        // unchecked. The result is whichever button the hit test finds at that point, so callers
        // compare pointers to learn whether the named one got the tap.
        engine::SceneObject& o = *scene().FindAny(name);
        return SdlInput::ButtonAt(scene(),
                                  PlaceOnCanvas(o, o.GetComponent<engine::Button>()->rect).centre);
    }
};

TEST(Pages, TheSettingsPageTakesTheTapsOverThePausePage) {
    Game g("Level1");
    g.Run(4.5f);
    ASSERT_TRUE(g.eng.QueuePress("PauseButton"));
    g.Run(1.0f);
    ASSERT_TRUE(g.eng.QueuePress("SettingsButton"));
    g.Run(0.1f);
    ASSERT_NE(g.scene().Find("SettingPage"), nullptr);
    for (const char* under : {"ResumeButton", "HomeButton", "RestartButton", "PauseButton"}) {
        EXPECT_NE(g.TapOn(under), g.scene().FindAny(under)) << under << " lies under the page";
    }
    for (const char* on : {"SoundButton", "MusicButton", "CloseSettingsButton"}) {
        EXPECT_EQ(g.TapOn(on), g.scene().Find(on)) << on;
    }
    // Once the page is closed, the same pause buttons must get their taps back, which shows that
    // it was the page that kept them away.
    ASSERT_TRUE(g.eng.QueuePress("CloseSettingsButton"));
    g.Run(0.1f);
    for (const char* open : {"ResumeButton", "HomeButton", "RestartButton"}) {
        EXPECT_EQ(g.TapOn(open), g.scene().Find(open)) << open;
    }
}

// The focus ring and Space reach what a tap reaches: with the settings page over the pause page
// only the settings page's buttons, and a focus left on RESUME goes with the page over it.
TEST(Pages, TheSettingsPageKeepsTheFocusFromThePausePage) {
    Game g("Level1");
    g.Run(4.5f);
    ASSERT_TRUE(g.eng.QueuePress("PauseButton"));
    g.Run(1.0f);
    SdlInput input;
    const auto layout = engine::sdl::CanvasLayout::Fit(540, 960);
    // Sends one key press through the input and returns the button it pressed, or null. The focus
    // lives in `input`, which outlasts the calls, while each call gets a fresh InputFrame, so a
    // press from an earlier key cannot be read again.
    const auto key = [&](SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        engine::sdl::InputFrame f;
        g.eng.input().ClearReleases();
        input.Handle(e, g.eng.activeScene(), layout, 540, 960, f);
        input.Finish(g.eng);
        return f.press;
    };
    engine::SceneObject* resume = g.scene().Find("ResumeButton");
    // Eight tabs at most, so a focus that never reaches the button ends in the assertion below and
    // not in an endless loop.
    for (int i = 0; i < 8 && input.ShownFocus(&g.scene()) != resume; ++i) {
        key(SDL_SCANCODE_TAB);
    }
    ASSERT_EQ(input.ShownFocus(&g.scene()), resume);
    ASSERT_TRUE(g.eng.QueuePress("SettingsButton"));
    g.Run(0.1f);
    ASSERT_NE(g.scene().Find("SettingPage"), nullptr);
    EXPECT_EQ(input.ShownFocus(&g.scene()), nullptr) << "the focus stays on a covered button";
    std::vector<std::string> order;
    for (engine::SceneObject* o : SdlInput::FocusOrder(g.scene())) {
        order.push_back(o->name());
    }
    // Sorted to match the alphabetical list below: which buttons can take the focus matters here,
    // not their order.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"CloseSettingsButton", "HapticsButton",
                                               "MusicButton", "OptionsButton", "SoundButton"}));
    // Eight rounds over five buttons carry the focus past the last one, so it must come round
    // again and never rest on nothing. No frame runs in between, so the page stays up even when
    // Space lands on CloseSettingsButton.
    for (int i = 0; i < 8; ++i) {
        key(SDL_SCANCODE_TAB);
        engine::SceneObject* pressed = key(SDL_SCANCODE_SPACE);
        ASSERT_NE(pressed, nullptr);
        EXPECT_TRUE(std::find(order.begin(), order.end(), pressed->name()) != order.end())
            << pressed->name() << " pressed under the settings page";
    }
}

bool Overlap(const CanvasRect& a, const CanvasRect& b) {
    // Compares twice the distance between centres with the sum of the sizes, on both axes.
    // Touching edges do not count: widths 100 and 60 with centres 80 apart give 160 < 160, which
    // is false.
    return std::abs(a.centre.x - b.centre.x) * 2.0f < a.size.x + b.size.x &&
           std::abs(a.centre.y - b.centre.y) * 2.0f < a.size.y + b.size.y;
}

// The rectangle an interface element takes on the canvas, if it shows anything.
bool Place(const engine::SceneObject& o, CanvasRect& out) {
    // A label with text goes before an image; an empty label falls through to the image, if there
    // is one. When neither is found, `out` is left as it was.
    if (const auto* l = o.GetComponent<engine::TextLabel>(); l != nullptr && !l->text.empty()) {
        out = PlaceOnCanvas(o, l->rect);
        return true;
    }
    if (const auto* i = o.GetComponent<engine::Image>()) {
        out = PlaceOnCanvas(o, i->rect);
        return true;
    }
    return false;
}

TEST(Pages, TheRunnerCrossesNothingOnAnyMenuPage) {
    for (const char* menu : {"GameMenu", "GameMenu1", "GameMenu2"}) {
        SCOPED_TRACE(menu);
        Game g(menu);
        engine::Scene& s = g.scene();
        const engine::SceneObject& runner = *s.FindAny("Runner");
        const engine::Vec3 a = s.FindAny("RunA")->position();
        const engine::Vec3 b = s.FindAny("RunB")->position();
        CanvasRect path = PlaceOnCanvas(runner, runner.GetComponent<engine::Image>()->rect);
        // Stretches the runner's rectangle over its whole run: 40 wide and going from x = -200 to
        // 200, it becomes 440 wide, centred on 0.
        path.centre = {0.5f * (a.x + b.x), 0.5f * (a.y + b.y)};
        path.size = {path.size.x + std::abs(b.x - a.x), path.size.y + std::abs(b.y - a.y)};
        for (engine::SceneObject* o : s.ActiveObjects()) {
            CanvasRect r;
            // The runner is left out because it lies within its own path, and `r` is read only
            // once Place has filled it.
            if (o != &runner && Place(*o, r)) {
                EXPECT_FALSE(Overlap(path, r)) << "the runner crosses " << o->name();
            }
        }
    }
}

TEST(Pages, ALockedLevelShowsItsNumberBesideItsLock) {
    Game g("GameMenu1");
    for (int i = 1; i <= 9; ++i) {
        const std::string n = std::to_string(i);
        const engine::SceneObject& mark = *g.scene().FindAny("LevelMark" + n);
        const engine::SceneObject& lock = *g.scene().FindAny("Lock" + n);
        CanvasRect m, l;
        ASSERT_TRUE(Place(mark, m) && Place(lock, l));
        EXPECT_FALSE(Overlap(m, l)) << "level " << i << ": the digit shows through the lock";
        const CanvasRect button = PlaceOnCanvas(
            *g.scene().FindAny("LevelButton" + n),
            g.scene().FindAny("LevelButton" + n)->GetComponent<engine::Button>()->rect);
        // Only the centres have to lie in the button; the edges of digit and lock may reach beyond
        // it.
        EXPECT_TRUE(button.Contains(m.centre) && button.Contains(l.centre)) << "level " << i;
    }
}

}  // namespace
