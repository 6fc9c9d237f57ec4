// The scene loader's includes and the pace it holds scenes to: nested includes, loops, folders
// and missing files named at the line that includes them, the search path that reaches the
// game's own shared files, and speeds and durations the game cannot play.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/store/SettingsStore.hpp"
#include "game/Game.hpp"
#include "game/autopilot/Autopilot.hpp"
#include "game/data/SceneCheck.hpp"
#include "game/data/SceneLoader.hpp"
#include "game/frontend/GameMenu.hpp"
#include "game/hero/Nomlet.hpp"

namespace {

namespace fs = std::filesystem;

// Puts each fault on an indented line of its own, with the line break in front, so that it can
// follow straight after a failure message. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& errors) {
    std::string s;
    for (const auto& e : errors) {
        s += "\n  " + e;
    }
    return s;
}

// Reads in binary so the text keeps its exact bytes. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scene folder of the test's own, away from the game's scenes.
class SceneDir : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orbivale-scenes-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    game::LoadResult Load(const std::string& name) {
        return game::LoadSceneFile(Path(name), -1, eng_, ORBIVALE_SCENES_DIR);
    }
    // The loader's faults, or the checker's if the loader took it.
    std::vector<std::string> Faults(const std::string& name) {
        game::LoadResult r = Load(name);
        return r.scene ? game::CheckScene(*r.scene, r.info) : r.errors;
    }
    // Expects a fault naming `file` at `line` and holding `what`.
    void ExpectFault(const std::vector<std::string>& errors, const std::string& file, int line,
                     const std::string& what) {
        const std::string where = Path(file) + ":" + std::to_string(line) + ": ";
        const bool found = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.starts_with(where) && e.find(what) != std::string::npos;
        });
        EXPECT_TRUE(found) << "wanted " << where << "..." << what << "; got" << Joined(errors);
    }

    fs::path dir_;
    engine::Engine eng_{engine::Services{}};
};

// An object's tag, set by whichever file declared it last.
std::string TagOf(const game::LoadResult& r, const std::string& name) {
    // A failed load and an absent object both give "(missing)", so a comparison fails with a
    // readable value where a null pointer would crash.
    const engine::SceneObject* o = r.scene ? r.scene->FindAny(name) : nullptr;
    return o != nullptr ? o->tag() : "(missing)";
}

// Makes a [scene] table whose include list is always on the second line of the returned text; the
// expected fault lines below count on that.
std::string Includes(std::initializer_list<const char*> files) {
    std::string s = "[scene]\ninclude = [";
    for (const char* f : files) {
        // Only the first name follows the opening bracket directly, so that character decides
        // whether a comma is needed: two files give ["a.toml", "b.toml"].
        s += std::string(s.back() == '[' ? "" : ", ") + "\"" + f + "\"";
    }
    return s + "]\n";
}

// Begins with a line break, so it can be appended to an include list or another object.
std::string Object(const char* name, const char* tag) {
    return std::string("\n[[object]]\nname = \"") + name + "\"\ntag = \"" + tag + "\"\n";
}

TEST_F(SceneDir, NestedIncludesComeBeforeTheFileThatIncludesThem) {
    Write("Scene.toml", Includes({"parts/outer.toml"}) + Object("Shared", "scene"));
    // The names start at the scene's folder, not at the including file's: outer.toml is itself in
    // "parts" and still writes "parts/inner.toml".
    Write("parts/outer.toml", Includes({"parts/inner.toml", "parts/other.toml"}) +
                                  Object("Outer", "outer") + Object("Deep", "outer"));
    Write("parts/inner.toml",
          Object("Deep", "inner") + Object("Shared", "inner") + Object("OnlyInner", "inner"));
    // Reached twice (here and through inner): read once, so it cannot undo what came between.
    Write("parts/other.toml", Includes({"parts/inner.toml"}) + Object("Other", "other"));
    // The files take effect in the order inner, other, outer, Scene. "Deep" is thus tagged "inner"
    // and then "outer", and "Shared" is tagged "inner" and then "scene".
    const game::LoadResult r = Load("Scene.toml");
    ASSERT_NE(r.scene, nullptr) << Joined(r.errors);
    EXPECT_EQ(TagOf(r, "OnlyInner"), "inner");
    EXPECT_EQ(TagOf(r, "Deep"), "outer");  // the including file overrides what it includes
    EXPECT_EQ(TagOf(r, "Shared"), "scene");
    EXPECT_EQ(TagOf(r, "Other"), "other");
    EXPECT_EQ(TagOf(r, "Outer"), "outer");
}

TEST_F(SceneDir, BadIncludesAreNamedAtTheLineThatIncludesThem) {
    struct Case {
        const char* what;
        // File names, relative to the test's folder, with the text to write into each.
        std::map<std::string, std::string> files;
        const char* file;  // where the fault must be named
        int line;
        // A piece of the message; empty where any message at that line will do.
        const char* message;
    };
    std::string deep;
    const std::vector<Case> cases = {
        {"missing",
         {{"Scene.toml", "# a note\n" + Includes({"common/nothing.toml"})}},
         "Scene.toml",
         3,
         "include \"common/nothing.toml\": no such file in"},
        {"a folder",
         {{"Scene.toml", Includes({"parts"})}, {"parts/a.toml", Object("A", "a")}},
         "Scene.toml",
         2,
         "names a folder"},
        {"itself", {{"Scene.toml", Includes({"Scene.toml"})}}, "Scene.toml", 2, "makes a loop"},
        {"a loop",
         {{"Scene.toml", Includes({"a.toml"})},
          {"a.toml", Includes({"b.toml"})},
          {"b.toml", "\n\n" + Includes({"a.toml"})}},
         "b.toml",
         4,
         "makes a loop: Scene.toml -> a.toml -> b.toml -> a.toml"},
        {"a missing nested include",
         {{"Scene.toml", Includes({"a.toml"})}, {"a.toml", "\n" + Includes({"gone.toml"})}},
         "a.toml",
         3,
         "no such file"},
        {"a broken nested file",
         {{"Scene.toml", Includes({"a.toml"})}, {"a.toml", "[[object]]\nname = \n"}},
         "a.toml",
         2,
         ""},
        {"an unknown [scene] setting in an included file",
         {{"Scene.toml", Includes({"a.toml"})}, {"a.toml", "[scene]\nincluded = 1\n"}},
         "a.toml",
         2,
         "[scene] has no setting \"included\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Each case starts with an empty folder; otherwise an a.toml or b.toml from an earlier
        // case could satisfy an include that is meant to fail.
        fs::remove_all(dir_, ignored);
        fs::create_directories(dir_);
        for (const auto& [name, text] : c.files) {
            Write(name, text);
        }
        const game::LoadResult r = Load("Scene.toml");
        EXPECT_EQ(r.scene, nullptr);
        ExpectFault(r.errors, c.file, c.line, c.message);
    }
}

TEST_F(SceneDir, ASceneThatIsNoFileIsNamedAtItsFirstLine) {
    // The folder's name ends in .toml, so the name alone does not give it away.
    fs::create_directories(dir_ / "Folder.toml");
    for (const auto& [name, message] : {std::pair{"Gone.toml", "cannot be read"},
                                        std::pair{"Folder.toml", "a folder, not a scene file"}}) {
        SCOPED_TRACE(name);
        const game::LoadResult r = Load(name);
        EXPECT_EQ(r.scene, nullptr);
        ExpectFault(r.errors, name, 1, message);
    }
}

// A scene that nests without end would take the parser's stack with it; one too large or a
// pipe or device would take its memory or hang it. Each is named at its line instead, and an
// included file the same way as the scene's own.
TEST_F(SceneDir, AFileThatNestsTooDeepIsTooLargeOrIsNoFileIsRefusedAtItsLine) {
    const auto repeat = [](const std::string& part, int n, const std::string& join) {
        std::string s = part;
        for (int i = 1; i < n; ++i) {
            s += join + part;
        }
        return s;
    };
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* said;
    };
    const Case cases[] = {
        {"a dotted key of 40,000 parts", "# deep\n" + repeat("a", 40000, ".") + " = 1\n", 2,
         "nest more than 64 deep"},
        {"a table header of 40,000 parts", "[" + repeat("a", 40000, ".") + "]\n", 1,
         "nest more than 64 deep"},
        {"dotted keys in tables in tables",
         repeat("a = {", 40, "") + repeat("b.b", 20, ".") + " = 1" + std::string(40, '}') + "\n", 1,
         "nest more than 64 deep"},
        {"arrays in arrays", "a = " + std::string(70, '[') + std::string(70, ']') + "\n", 1,
         "nest more than 64 deep"},
        {"a file past its bound", std::string(2u << 20, '#') + "\n", 1, "bytes, more than the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("Deep.toml", c.text);
        Write("Scene.toml", Includes({"Deep.toml"}));
        for (const char* file : {"Deep.toml", "Scene.toml"}) {
            const game::LoadResult r = Load(file);
            EXPECT_EQ(r.scene, nullptr);
            ExpectFault(r.errors, "Deep.toml", c.line, c.said);
        }
    }
    fs::remove(dir_ / "Deep.toml");
    ASSERT_EQ(::mkfifo(Path("Deep.toml").c_str(), 0644), 0);
    const game::LoadResult r = Load("Scene.toml");  // would wait for a writer for ever
    ExpectFault(r.errors, "Deep.toml", 1, "a pipe, not a file");
}

TEST_F(SceneDir, IncludesNestOnlySoDeep) {
    // Scene.toml includes f1.toml, which includes f2.toml, and so on down to f12.toml.
    Write("Scene.toml", Includes({"f1.toml"}));
    // The chain is longer than the limit on purpose. f1 to f8 are the eight levels allowed below
    // the scene, so the include refused is the one in f8.toml that asks for f9.toml.
    for (int i = 1; i <= 12; ++i) {
        const std::string next = "f" + std::to_string(i + 1) + ".toml";
        Write("f" + std::to_string(i) + ".toml",
              i < 12 ? Includes({next.c_str()}) : Object("Bottom", "deep"));
    }
    const game::LoadResult r = Load("Scene.toml");
    EXPECT_EQ(r.scene, nullptr);
    ExpectFault(r.errors, "f8.toml", 2, "more than 8 files deep");
    // The loader stops at the first include that is too deep, so the rest of the chain adds no
    // further faults.
    EXPECT_EQ(r.errors.size(), 1u) << Joined(r.errors);
}

TEST_F(SceneDir, ALevelOutsideTheGameFindsTheGamesSharedFiles) {
    // Only the level itself: common/level.toml comes from the game's scenes.
    const std::string level = ReadAll(std::string(ORBIVALE_SCENES_DIR) + "/Level1.toml");
    Write("Level1.toml", level);
    EXPECT_TRUE(Faults("Level1.toml").empty()) << Joined(Faults("Level1.toml"));
    // A shared file in the level's own folder comes first.
    Write("common/level.toml", Object("OwnCommon", "mine"));
    // Only the loader is asked here, since the small replacement file need not make a level that
    // passes the checker.
    const game::LoadResult own = Load("Level1.toml");
    EXPECT_EQ(TagOf(own, "OwnCommon"), "mine");
    // Without "PausePage" the game's own common file was not read in addition to this one. A
    // failed load would pass this line too, but the tag check above catches that.
    EXPECT_EQ(own.scene ? own.scene->FindAny("PausePage") : nullptr, nullptr);
}

// A real level with one line added after the first line holding `after`.
std::string Level1With(const std::string& after, const std::string& line) {
    // `after` must occur in the level, on a line that ends in a line break, because the new line
    // goes in right behind that break.
    std::string level = ReadAll(std::string(ORBIVALE_SCENES_DIR) + "/Level1.toml");
    const auto at = level.find('\n', level.find(after));
    return level.insert(at + 1, line + "\n");
}

// Counts the line breaks before the first `needle` and adds one, so text on the first line gives
// 1. The needle must be in the text, as its position is used unchecked.
int LineOf(const std::string& text, const std::string& needle) {
    const auto at = text.find(needle);
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) +
           1;
}

TEST_F(SceneDir, SpeedsAndDurationsTheGameCannotPlayAreRefusedAtTheirLine) {
    struct Case {
        const char* after;
        const char* line;
        const char* what;
    };
    // Several values lie just outside their range, such as 30.5 for a speed and 3601 for a
    // duration; others are far out, zero or negative.
    const Case cases[] = {
        {"[hero]", "speed = 1e9", "speed is 1000000000; a speed is more than 0 and at most 30"},
        {"[hero]", "speed = 0", "speed is 0; a speed is more than 0"},
        {"[hero]", "speed = -6.0", "speed is -6"},
        {"name = \"Ghost_Blinky\"", "normalMoveSpeed = 30.5", "normalMoveSpeed is 30.5"},
        {"name = \"Ghost_Blinky\"", "consumeMoveSpeed = 1e30", "consumeMoveSpeed is 1e+30"},
        {"name = \"Ghost_Blinky\"", "frightenedModeDuration = -1",
         "frightenedModeDuration is -1; a duration is 0 to 3600 seconds"},
        {"name = \"Ghost_Blinky\"", "scatterModeTimer1 = 2000000000", "scatterModeTimer1 is"},
        {"name = \"Ghost_Pink\"", "pinkyReleaseTimer = 3601", "pinkyReleaseTimer is 3601"},
        {"[hero]", "\n[[object]]\nname = \"Game\"\nGameBoard = { blinkIntervalTime = 0.0 }",
         "blinkIntervalTime is 0; an interval is more than 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = Level1With(c.after, c.line);
        Write("Level1.toml", text);
        // The line of the [hero] or [[ghost]] table, or of the value itself.
        const int line = std::string(c.line).starts_with("\n")      ? LineOf(text, "GameBoard = {")
                         : std::string(c.after).starts_with("name") ? LineOf(text, c.after) - 1
                                                                    : LineOf(text, c.after);
        // A value added to a table is reported at the table's header, not at its own line. For a
        // ghost the search finds the name, and the header is the line above it, hence the minus
        // one. The interval in the added object is reported where it stands.
        ExpectFault(Faults("Level1.toml"), "Level1.toml", line, c.what);
    }
    // The edges of each range pass.
    Write("Level1.toml", Level1With("[hero]", "speed = 30"));
    EXPECT_TRUE(Faults("Level1.toml").empty()) << Joined(Faults("Level1.toml"));
    Write("Level1.toml", Level1With("name = \"Ghost_Blinky\"", "chaseModeTimer1 = 3600"));
    EXPECT_TRUE(Faults("Level1.toml").empty()) << Joined(Faults("Level1.toml"));
}

// Should a scene get past the checks, the autopilot must still make its move in bounded time:
// a hero at a billion units a second is flung far off the board for a frame.
TEST(AutopilotBound, KeepsPlayingWhateverTheHerosSpeed) {
    EXPECT_EXIT(
        {
            ::alarm(20);
            engine::SettingsStore store;
            engine::Engine eng(engine::Services{&store});
            game::SceneFiles files(ORBIVALE_SCENES_DIR);
            game::Game fresh(eng, files);
            fresh.state().endlessMode = true;
            std::string error;
            if (!eng.scenes().LoadNow("Level1", error)) {
                std::exit(3);
            }
            eng.RunFrame(1.0f / 60.0f);
            engine::SceneObject* hero = eng.activeScene()->Find("Nomlet");
            if (hero == nullptr) {
                std::exit(4);
            }
            hero->GetComponent<game::Nomlet>()->speed = 1e9f;
            game::Autopilot autopilot;
            for (int frame = 0; frame < 60 * 20; ++frame) {
                autopilot.Drive(eng);
                eng.RunFrame(1.0f / 60.0f);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
