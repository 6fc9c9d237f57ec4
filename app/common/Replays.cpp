/*
 * Moves replays between files and play, and judges how one came out. ReplaySession turns a
 * recorded game into the options a Session starts from, and Playback's script then hands the
 * tape's presses to the engine frame by frame. The tape in the game's state holds the result once
 * the game has ended; matched compares it with the recorded one, and both Verdict and Mismatch
 * word their answer by that comparison.
 */
#include "app/common/Replays.hpp"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/Engine.hpp"
#include "engine/FileSystem.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/GameState.hpp"
#include "game/frontend/Options.hpp"

namespace common {

namespace replay = game::replay;

std::optional<replay::Replay> ReadReplay(const std::string& path, std::string& error) {
    std::string text;
    std::string why;
    // The text of the largest replay a reader takes, and a line break or two.
    constexpr std::size_t kMostText = (replay::kMostBytes * 4 + 2) / 3 + 16;
    // The limit rounds four characters for three bytes upwards: 4 bytes give (16 + 2) / 3 = 6
    // characters, and 16 more are allowed on top.
    if (!engine::ReadBounded(path, kMostText, text, why, true)) {
        error = path + ": cannot be read: " + why;
        return std::nullopt;
    }
    auto r = replay::FromText(text, why);
    if (!r) {
        error = path + ": not a replay this build can play: " + why;
    }
    return r;
}

bool WriteReplay(const std::string& path, const replay::Replay& r, std::string& error) {
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // readers find either the old replay or the whole new one.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << replay::ToText(r) << '\n';
        // Closed before the test, since buffered text may fail to reach the disk only now; the old
        // file at the path is still untouched then.
        out.close();
        if (!out) {
            error = temp + ": cannot be written";
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::int32_t LocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return 0;
    }
    // tm_year counts from 1900 and tm_mon from 0: 9 March 2024 is 124, 2 and 9, which gives
    // 20240000 + 300 + 9 = 20240309.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

SessionOptions ReplaySession(const replay::Replay& r, std::string data) {
    SessionOptions o;
    o.data = std::move(data);
    o.scene = r.scene;
    o.mode = r.endless ? Mode::Endless : Mode::Puzzle;
    o.seed = r.seed;
    // The player count travels among the recorded options but belongs to the session, which reads
    // it after the preparation has run. Any value but 2 means one player.
    for (const auto& [key, value] : r.options) {
        if (key == replay::kPlayersOption) {
            o.players = value == 2 ? 2 : 1;
        }
    }
    // Holds its own copy of the replay, because the session calls it long after this function has
    // returned.
    o.prepare = [r](game::GameState& state) {
        // The first game's guide is for the one who plays; it holds nothing back, and over a
        // replay it would offer a GOT IT that no one watching can press.
        state.store->SetInt(game::keys::kGuideSeen, 1);
        for (const auto& [key, value] : r.options) {
            if (key != replay::kPlayersOption) {
                state.store->SetInt(key, value);
            }
        }
        // Level and lives go in before the session begins the turns of a two-player game, so
        // player two gets the recorded lives too.
        state.playerOneLevel = r.level;
        state.nomletLives = r.lives;
        state.tape.Play(r);
    };
    return o;
}

std::uint64_t Playback::mostFrames() const noexcept {
    // The recorded length, the time a pause takes to stop play and its resume, and some.
    return std::uint64_t{replay_.result.frames} + 600 + 40 * replay_.events.size();
}

FrameDriver::Script Playback::Step(int linger) {
    // The linger count lives in the callable and starts at 0 with each call of Step, while frames_
    // belongs to the Playback and carries on. The callable points at this Playback, which must
    // therefore stay where it is.
    return [this, linger, lingered = 0](engine::Engine& e, double /*time*/) mutable {
        const replay::Tape& tape = game::State(e).tape;
        // With a linger of 2, two calls after the end let their frames run and the third quits;
        // with 0 the first one does.
        if (tape.ended() && ++lingered > linger) {
            return true;
        }
        if (++frames_ > mostFrames()) {
            return true;
        }
        // Queued before the frame runs, so the press is there for the very frame it is due in.
        if (const std::string* press = game::State(e).tape.DuePress(e)) {
            e.QueuePress(*press);
        }
        return false;
    };
}

bool Playback::matched(engine::Engine& e) const {
    const auto& ended = game::State(e).tape.ended();
    // Without an end there is no result to compare, so a playback that gave up counts as not
    // matched.
    if (!ended) {
        return false;
    }
    const replay::Result& want = replay_.result;
    // A replay of the first format kept no second score: there is none to hold it to.
    const bool secondScore = !want.scoreTwo || ended->scoreTwo == want.scoreTwo;
    return ended->score == want.score && secondScore && ended->level == want.level &&
           ended->frames == want.frames && ended->checksum == want.checksum;
}

namespace {

// The score, or both players' ("1430 and 220") where the replay kept the second.
std::string Scores(const replay::Result& r) {
    // A second score of 0 is left out, just like one that was not kept.
    return r.scoreTwo && *r.scoreTwo != 0
               ? std::to_string(r.score) + " and " + std::to_string(*r.scoreTwo)
               : std::to_string(r.score);
}

}  // namespace

std::string Playback::Verdict(engine::Engine& e) const {
    const replay::Result& want = replay_.result;
    std::ostringstream line;
    const auto& ended = game::State(e).tape.ended();
    if (matched(e)) {
        line << "replay played to its recorded end: score " << Scores(want) << ", level "
             << want.level << ", " << want.frames << " frames, state checksum " << std::hex
             << want.checksum;
        return line.str();
    }
    // std::hex stays set on the stream, so std::dec has to follow the checksum or the scores and
    // frames after it would print in hex.
    line << "replay does not match this build: it recorded score " << Scores(want) << ", level "
         << want.level << " at frame " << want.frames << " (checksum " << std::hex << want.checksum
         << std::dec << ")";
    if (ended) {
        line << ", it played score " << Scores(*ended) << ", level " << ended->level << " at frame "
             << ended->frames << " (checksum " << std::hex << ended->checksum << ")";
    } else {
        line << ", and its game never ended (frame " << game::State(e).tape.frame() << ")";
    }
    return line.str();
}

namespace {

std::string Outcome(const replay::Result& r) {
    std::ostringstream line;
    line << Scores(r) << " points, level " << r.level << ", state " << std::hex << r.checksum;
    return line.str();
}

}  // namespace

std::optional<Notice> Playback::Mismatch(engine::Engine& e) const {
    if (matched(e)) {
        return std::nullopt;
    }
    const auto& ended = game::State(e).tape.ended();
    Notice n;
    n.title = "Replay does not match";
    n.text = "Recorded: " + Outcome(replay_.result) + "\nPlayed here: ";
    n.text += ended ? Outcome(*ended)
                    : "no end after " + std::to_string(game::State(e).tape.frame()) + " frames";
    n.text += "\nMade by rules version " + std::to_string(replay_.rules) +
              " (this build: " + std::to_string(replay::kRulesVersion) + ")";
    return n;
}

}  // namespace common
