/*
 * Fills the score rows from the stored tables and finds the replay behind a row when it is to be
 * watched or shared. Rows are found by object name, while Watch and Share get short row codes that
 * ReplayOf turns into a replay slot. A slot of 0 stands for no replay throughout, both when rows
 * are enabled and when they are looked up.
 */
#include "game/frontend/ScoresPage.hpp"

#include "engine/Audio.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Ui.hpp"
#include "game/GameState.hpp"
#include "game/frontend/Prefrence.hpp"
#include "game/frontend/Share.hpp"
#include "game/scores/Scores.hpp"

namespace game {
namespace {

// Writes a row; a row with no game in it cannot be pressed.
void Say(engine::Scene& scene, const std::string& name, const std::string& text, bool filled) {
    // A scene may lack a row, or a row may lack its label or button; whatever is absent is passed
    // over.
    if (engine::SceneObject* o = scene.Find(name)) {
        if (auto* label = o->GetComponent<engine::TextLabel>()) {
            label->text = text;
        }
        if (auto* button = o->GetComponent<engine::Button>()) {
            button->interactable = filled;
        }
    }
}

// With head "2.", score 1200 and level 3, the text starts "2.   1200   LV 3", then come the date
// and the time. Puzzle rows leave the level out because their head already names it.
std::string Row(const std::string& head, const scores::Entry& e, bool withLevel) {
    std::string text = head + "   " + std::to_string(e.score);
    if (withLevel) {
        text += "   LV " + std::to_string(e.level);
    }
    return text + "   " + scores::DateText(e.date) + "   " + scores::TimeText(e.seconds);
}

}  // namespace

void ScoresPage::Start() {
    ShowRows();
}

void ScoresPage::ShowRows() {
    const scores::Table table(engine().store());
    const std::vector<scores::Entry> endless = table.Endless();
    // All ten places are written even when fewer games are stored, so unused rows show a dash and
    // are disabled. A game whose slot is 0 still shows its score but cannot be pressed.
    for (std::size_t i = 0; i < scores::kTopTen; ++i) {
        const std::string place = std::to_string(i + 1) + ".";
        Say(scene(), "ScoreRowE" + std::to_string(i + 1),
            i < endless.size() ? Row(place, endless[i], true) : place + "   -",
            i < endless.size() && endless[i].slot != 0);
    }
    for (std::int32_t level = 1; level <= scores::kPuzzleLevels; ++level) {
        const std::string head = "LEVEL " + std::to_string(level);
        const auto best = table.Puzzle(level);
        Say(scene(), "ScoreRowP" + std::to_string(level),
            best ? Row(head, *best, false) : head + "   -", best && best->slot != 0);
    }
    // Clears the reason a former replay could not be read, so that it does not linger when the
    // page is opened again.
    if (shareText != nullptr) {
        shareText->text.clear();
    }
}

void ScoresPage::Click() {
    if (engine().store().GetInt(keys::kSound) != 0) {
        return;
    }
    if (auto* click = gameObject().GetComponent<engine::SoundSource>()) {
        click->Play();
    }
}

void ScoresPage::Open(const std::string& from) {
    Click();
    from_.Cover(scene(), from);
    ShowRows();
    gameObject().SetActive(true);
}

void ScoresPage::Close() {
    Click();
    gameObject().SetActive(false);
    from_.Uncover();
}

std::optional<replay::Replay> ScoresPage::ReplayOf(const std::string& row) {
    const scores::Table table(engine().store());
    std::int32_t slot = 0;
    if (row == "last") {
        slot = scores::Table::kLastSlot;
    } else if (row.size() >= 2 && (row[0] == 'e' || row[0] == 'p')) {
        // Text that is not a number gives 0, which the range check for endless rows rejects.
        const int n = std::atoi(row.c_str() + 1);
        if (row[0] == 'e') {
            const std::vector<scores::Entry> endless = table.Endless();
            if (n >= 1 && static_cast<std::size_t>(n) <= endless.size()) {
                // Places count from 1 and the list from 0, so "e3" takes element 2. A place past
                // the end leaves the slot at 0 and ends as an empty row.
                slot = endless[static_cast<std::size_t>(n) - 1].slot;
            }
        } else if (const auto best = table.Puzzle(n)) {
            slot = best->slot;
        }
    }
    if (slot == 0) {
        return std::nullopt;  // an empty row
    }
    std::string error;
    // On failure the reason comes back in the error text, which goes to the page's label if there
    // is one and to the log either way.
    auto r = table.ReplayIn(slot, error);
    if (!r) {
        if (shareText != nullptr) {
            shareText->text = error;
        }
        engine().log().Log("replay: " + error);
    }
    return r;
}

void ScoresPage::Watch(const std::string& row) {
    Click();
    if (auto r = ReplayOf(row)) {
        // The replay is only left in the game's state; no scene is loaded from here.
        State(engine()).watch = std::move(*r);
    }
}

void ScoresPage::Share(const std::string& row) {
    Click();
    if (auto r = ReplayOf(row)) {
        ShareReplay(engine(), *r);
    }
}

}  // namespace game
