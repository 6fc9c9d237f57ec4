#include "engine/sdl/SdlWindow.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::sdl::RememberOpenGlTry;
using engine::sdl::WorthTryingOpenGl;

TEST(SdlWindowChoice, OpenGlIsTriedUnlessTheSameMachineShowedItDrawnByTheProcessor) {
    const std::string memory = ::testing::TempDir() + "/renderer-choice.txt";
    // A file left by an earlier run would spoil the check that nothing is remembered yet.
    std::remove(memory.c_str());
    const std::string card = "video=x11 /dev/dri/card0 /dev/dri/renderD128";
    const std::string other = "video=x11 /dev/dri/card1 /dev/dri/renderD129";
    struct Case {
        const char* what;
        std::string signature;
        bool tried;
    };
    EXPECT_FALSE(WorthTryingOpenGl("none", memory)) << "no graphics device at all";
    EXPECT_TRUE(WorthTryingOpenGl(card, memory)) << "nothing remembered yet";
    EXPECT_TRUE(WorthTryingOpenGl("", memory)) << "a system that tells nothing";

    RememberOpenGlTry(memory, card, true);
    for (const Case& c :
         {Case{"the same machine", card, false}, Case{"another graphics card", other, true},
          Case{"no graphics device", "none", false}}) {
        EXPECT_EQ(WorthTryingOpenGl(c.signature, memory), c.tried) << c.what;
    }
    EXPECT_TRUE(WorthTryingOpenGl(card, "")) << "no folder to remember in";

    // A working OpenGL found later (a new driver) wipes the old answer.
    RememberOpenGlTry(memory, card, false);
    EXPECT_TRUE(WorthTryingOpenGl(card, memory));

    // A damaged memory is no answer.
    std::ofstream(memory) << "software " << card.substr(0, 10) << '\n';
    // The file now holds only "video=x11 ", the first ten characters of the signature, so it does
    // not match the whole one.
    EXPECT_TRUE(WorthTryingOpenGl(card, memory));
    std::remove(memory.c_str());
}

}  // namespace

// The answer lives in the player's data folder, where anything may stand in its place: a pipe
// is neither waited on nor replaced, and an endless file is no answer.
TEST(SdlWindowChoice, AMemoryThatIsNoFileIsNeitherWaitedOnNorReplaced) {
    const std::string folder = ::testing::TempDir() + "/renderer-odd";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string card = "video=x11 /dev/dri/card0 /dev/dri/renderD128";
    const std::string pipe = folder + "/pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_TRUE(WorthTryingOpenGl(card, pipe));  // would wait for a writer for ever
    RememberOpenGlTry(pipe, card, true);
    RememberOpenGlTry(pipe, card, false);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "left as it stands";
    const std::string endless = folder + "/endless.txt";
    std::ofstream(endless) << "software " << card << std::string(8192, ' ');
    EXPECT_TRUE(WorthTryingOpenGl(card, endless));
    std::filesystem::remove_all(folder);
}
