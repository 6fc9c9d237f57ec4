/*
 * Lets the player step through the options and shows the stored choice of each row. Change parses
 * the pressed row, writes the new value, applies it to the engine and then redraws the labels from
 * the store, so the labels follow what was saved. Open and Close work as a pair around the covered
 * pages: the first hides them and the second brings them back.
 */
#include "game/frontend/OptionsPage.hpp"

#include <algorithm>
#include <array>

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "game/frontend/Options.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/play/Show.hpp"

namespace game {

namespace {

// The next choice of `allowed` after `now` (or before it, `step` -1), staying at either end.
template <std::size_t N>
std::int32_t Step(const std::array<std::int32_t, N>& allowed, std::int32_t now, int step) {
    const auto at = std::find(allowed.begin(), allowed.end(), now);
    // A value that is not in the list counts as the first choice, so a step still starts from a
    // valid index.
    const auto i = at == allowed.end() ? 0 : static_cast<int>(at - allowed.begin());
    // With lives at 5, index 1, a step forward asks for 2 and is clamped to 1, so 5 stays. The
    // speeds are listed from high to low, so a step forward from 100 gives 85.
    return allowed[static_cast<std::size_t>(std::clamp(i + step, 0, static_cast<int>(N) - 1))];
}

// Labels are optional, so a row without one is passed over.
void Say(engine::TextLabel* label, std::string text) {
    if (label != nullptr) {
        label->text = std::move(text);
    }
}

std::string Percent(std::int32_t v) {
    return std::to_string(v) + "%";
}

}  // namespace

void OptionsPage::Start() {
    ShowChoices();
}

void OptionsPage::ShowChoices() {
    const options::Choices c = options::Read(engine().store());
    Say(speedText, Percent(c.speed));
    Say(livesText, std::to_string(c.lives));
    Say(flashText, c.reduceFlash ? "ON" : "OFF");
    Say(soundText, Percent(c.soundLevel));
    Say(musicText, Percent(c.musicLevel));
    Say(swipeText, c.quickSwipe == 0 ? "OFF" : std::to_string(c.quickSwipe) + " PX");
}

void OptionsPage::Click() {
    if (engine().store().GetInt(keys::kSound) != 0) {
        return;
    }
    if (auto* click = gameObject().GetComponent<engine::SoundSource>()) {
        click->Play();
    }
}

void OptionsPage::Open(const std::string& from) {
    Click();
    from_.Cover(scene(), from);
    // The labels are filled in before the page is made active, so it does not appear with old
    // choices.
    ShowChoices();
    gameObject().SetActive(true);
}

void OptionsPage::Close() {
    Click();
    gameObject().SetActive(false);
    from_.Uncover();
}

void OpenOptions(engine::Scene& scene, const std::string& from) {
    engine::SceneObject* o = scene.FindAny("OptionsPage");
    if (auto* page = o != nullptr ? o->GetComponent<OptionsPage>() : nullptr) {
        page->Open(from);
    }
}

void OptionsPage::Change(const std::string& change) {
    if (change.empty()) {
        return;
    }
    // The last character is the direction and the rest is the row: "speed-" gives row "speed" and
    // step -1. Anything but a minus counts as forward.
    const int step = change.back() == '-' ? -1 : 1;
    const std::string row = change.substr(0, change.size() - 1);
    engine::SettingsStore& store = engine().store();
    const Prefrence prefs(store);
    const options::Choices c = options::Read(store);
    if (row == "speed") {
        prefs.Write(keys::kSpeed, Step(options::kSpeeds, c.speed, step));
    } else if (row == "lives") {
        prefs.Write(keys::kLives, Step(options::kLives, c.lives, step));
    } else if (row == "flash") {
        // With two states there is no direction, so either arrow flips the choice.
        prefs.Write(keys::kReduceFlash, c.reduceFlash ? 0 : 1);
    } else if (row == "sound" || row == "music") {
        // One branch serves both volumes, and the clamp keeps the result in range: 95 steps up to
        // 100, and from there down to 90.
        const std::int32_t now = row == "sound" ? c.soundLevel : c.musicLevel;
        prefs.Write(row == "sound" ? keys::kSoundLevel : keys::kMusicLevel,
                    std::clamp(now + step * options::kLevelStep, 0, 100));
    } else if (row == "swipe") {
        prefs.Write(keys::kQuickSwipe, Step(options::kQuickSwipes, c.quickSwipe, step));
    } else {
        // An unknown row leaves before the engine is touched, the click played or the labels
        // redrawn.
        return;
    }
    // The click is heard at the new sound level.
    options::Apply(engine(), inPlay);
    Click();
    ShowChoices();
}

}  // namespace game
