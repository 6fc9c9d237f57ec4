/*
 * Produces the words to be read aloud for a page and for a button. PageTitle takes the first
 * listed page it finds in the scene. ButtonLabel tries the most specific wording first, then the
 * button's own text, then a child's text, and last the object's name, which Words splits into
 * plain words. The two special cases have to stay ahead of the general label check, which would
 * return their bare text.
 */
#include "game/frontend/Spoken.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "game/GameState.hpp"

namespace game {

namespace {

// The pages, topmost first: the one that lies over the others is said.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kPages{{
    {"ControlsPage", "Controls"},
    {"OptionsPage", "Options"},
    {"FailedPage", "Game over"},
    {"SettingPage", "Settings"},
    {"PausePage", "Paused"},
    {"LevelPage", "Puzzle levels"},
    {"SelectionMode", "Choose a mode"},
    {"HomePage", "Home"},
    {"Guide", "How to play"},
}};

// "HomeSoundButton" as "home sound".
std::string Words(std::string_view name) {
    if (name.ends_with("Button")) {
        name.remove_suffix(6);
    }
    std::string out;
    for (const char c : name) {
        // The character functions are undefined for negative values, which a plain char can hold,
        // hence the cast.
        const auto u = static_cast<unsigned char>(c);
        // A space goes before each capital and before the first digit of a run, but not at the
        // very start: "Level12Button" gives "level 12", with the digits kept together.
        if ((std::isupper(u) != 0 || (std::isdigit(u) != 0 && !out.empty() &&
                                      std::isdigit(static_cast<unsigned char>(out.back())) == 0)) &&
            !out.empty()) {
            out += ' ';
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

std::string PageTitle(const engine::Scene& scene) {
    for (const auto& [object, title] : kPages) {
        if (scene.Find(object) != nullptr) {
            return std::string(title);
        }
    }
    // With no listed page found, a pause button means that a level is being played; otherwise the
    // scene's own name has to do.
    return scene.Find("PauseButton") != nullptr ? "Playing" : scene.name();
}

std::string ButtonLabel(const engine::SceneObject& button) {
    // The player count's buttons say which one is chosen, which their colours show.
    if (const auto* label = button.GetComponent<engine::TextLabel>();
        label != nullptr && button.GetComponent<engine::Button>() != nullptr &&
        button.GetComponent<engine::Button>()->operation == "GameMenu.ChoosePlayers" &&
        button.scene().engine().game() != nullptr) {
        const bool one = State(button.scene().engine()).isOnePlayerGame;
        // A label is the chosen one when "starts with 1" agrees with the one-player flag. In a
        // two-player game the flag is false, so a label starting with 2 is chosen and one starting
        // with 1 is not.
        const bool chosen = label->text.starts_with('1') == one;
        return label->text + (chosen ? ", chosen" : "");
    }
    // A key's place on the controls page says whose key it is as well as the key.
    if (const auto* label = button.GetComponent<engine::TextLabel>();
        label != nullptr && button.name().starts_with("Controls") &&
        button.GetComponent<engine::Button>() != nullptr &&
        button.GetComponent<engine::Button>()->operation == "ControlsPage.Capture") {
        // Dropping the 8 letters of "Controls" leaves the action: an object "ControlsLeft" with
        // the label "A" gives "left: A".
        return Words(std::string_view(button.name()).substr(8)) + ": " + label->text;
    }
    // A label of signs alone ("<", ">") says nothing read aloud: the name says more.
    if (const auto* label = button.GetComponent<engine::TextLabel>();
        label != nullptr && std::any_of(label->text.begin(), label->text.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0;
        })) {
        return label->text;
    }
    // Only direct children are looked at, and the first active one with text is taken.
    // "HomeSoundButton" with a child reading "50%" gives "home sound 50%".
    for (const engine::SceneObject* child : button.children()) {
        const auto* label = child->GetComponent<engine::TextLabel>();
        if (label != nullptr && !label->text.empty() && child->activeInHierarchy()) {
            return Words(button.name()) + " " + label->text;
        }
    }
    std::string words = Words(button.name());
    if (const auto* image = button.GetComponent<engine::Image>()) {
        // A button without text may show its state by its picture alone, so the end of the
        // sprite's name supplies it: "HomeSoundButton" with a sprite ending in "Off" gives "home
        // sound, off".
        const std::string_view sprite = image->sprite.Name();
        if (sprite.ends_with("On")) {
            words += ", on";
        } else if (sprite.ends_with("Off")) {
            words += ", off";
        }
    }
    return words;
}

}  // namespace game
