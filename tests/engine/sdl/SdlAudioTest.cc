/*
 * Checks SdlAudio through a small scene: a SoundSource is played, the sound events the engine
 * gathered are handed to Play, and Update is stepped by a chosen time to see whether the source
 * has ended. Open has to come before either call. Several tests name an audio driver that does not
 * exist to take the path without a device; those that need a device skip, or leave a check out,
 * when the audio is silent. The last test compares converted clips byte for byte with what
 * SDL_mixer loads from the same WAV data.
 */
#include "engine/sdl/SdlAudio.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SdlTestSupport.hpp"
#include "engine/Audio.hpp"
#include "game/look/SoundBank.hpp"

namespace {

using engine::AudioClip;
using engine::SoundSource;
using engine::sdl::SdlAudio;

// The bank is built on the first call and shared by the tests from then on. It lives until the
// program exits, so it outlasts each SdlAudio that is opened on it.
const game::look::SoundBank& Bank() {
    static const game::look::SoundBank bank;
    return bank;
}

// Made-up clips in other forms a WAV file may take than the game's own: another rate, two
// channels, 8-bit samples. Each is longer than a piece of the conversion, and of a length no
// piece size divides.
class OtherForms final : public engine::Clips {
  public:
    // A frame is one sample per channel, so a stereo clip of 50003 frames holds 100006 samples.
    struct Form {
        const char* name;
        int rate;
        int channels;
        int bits;
        std::uint32_t frames;
    };
    // Both vectors grow together, so a name and its WAV share an index. Wav(f) picks the private
    // overload that builds the bytes, not the lookup by name.
    explicit OtherForms(const std::vector<Form>& forms) {
        for (const Form& f : forms) {
            names_.emplace_back(f.name);
            wavs_.push_back(Wav(f));
        }
    }
    [[nodiscard]] const std::vector<std::string>& names() const noexcept override { return names_; }
    // The pointer goes into wavs_, which does not change after construction, so it holds for as
    // long as this object does. An unknown name gives null.
    [[nodiscard]] const std::vector<std::uint8_t>* Wav(std::string_view name) const override {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) {
                return &wavs_[i];
            }
        }
        return nullptr;
    }
    [[nodiscard]] double Seconds(std::string_view /*name*/) const override { return 1.0; }
    // One fixed rate for the whole bank, though some forms have another: the true rate of such a
    // clip stands in its WAV header.
    [[nodiscard]] int sampleRate() const noexcept override { return 44100; }
    [[nodiscard]] bool Loops(std::string_view /*name*/) const override { return false; }

  private:
    // A falling saw, so that every sample differs from its neighbours.
    static std::vector<std::uint8_t> Wav(const Form& f) {
        // The size of the sample data: 50003 frames of two 16-bit channels take 50003 * 4 = 200012
        // bytes.
        const std::uint32_t bytes = f.frames * static_cast<std::uint32_t>(f.channels * f.bits / 8);
        std::vector<std::uint8_t> out;
        // Writes the low n bytes of v, lowest first, as WAV wants them: 44100 in four bytes
        // becomes 44 AC 00 00 in hex.
        const auto put = [&out](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) {
                out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            }
        };
        const auto tag = [&out](const char* t) {
            for (int i = 0; i < 4; ++i) {
                out.push_back(static_cast<std::uint8_t>(t[i]));
            }
        };
        tag("RIFF");
        // The RIFF size counts all that follows it: 4 bytes for WAVE, 24 for the fmt chunk with
        // its header, 8 for the data header, then the samples.
        put(36 + bytes, 4);
        tag("WAVE");
        tag("fmt ");
        put(16, 4);
        // Format 1 is plain PCM, whose fmt body is the 16 bytes announced just before.
        put(1, 2);
        put(static_cast<std::uint32_t>(f.channels), 2);
        put(static_cast<std::uint32_t>(f.rate), 4);
        // Bytes per second, then bytes per frame: 176400 and 4 for 44100 Hz in 16-bit stereo.
        put(static_cast<std::uint32_t>(f.rate * f.channels * f.bits / 8), 4);
        put(static_cast<std::uint32_t>(f.channels * f.bits / 8), 2);
        put(static_cast<std::uint32_t>(f.bits), 2);
        tag("data");
        put(bytes, 4);
        for (std::uint32_t i = 0; i < f.frames * static_cast<std::uint32_t>(f.channels); ++i) {
            // The steps 7 and 263 do not divide 256 and 65536, so each wrap lands on new values:
            // in 8 bits 252 is followed by 3, not 0.
            put(f.bits == 8 ? i * 7 % 256 : i * 263 % 65536, f.bits / 8);
        }
        return out;
    }
    std::vector<std::string> names_;
    std::vector<std::vector<std::uint8_t>> wavs_;
};

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The environment outlives a test, so the drivers are set again here after a test that
        // named a missing one. SDL_Init(0) starts no subsystem by itself.
        sdltest::UseHeadlessDrivers();
        ASSERT_EQ(SDL_Init(0), 0);
    }
    // Runs after the test body, when its local SdlAudio is already gone, so the audio is taken
    // down while SDL is still up.
    void TearDown() override { SDL_Quit(); }

    // A scene with one source playing `clip`, and the events its Play made.
    struct OneSource {
        // Play comes last, once clip and loop are set. Its event waits in the engine until a test
        // passes soundEvents() on.
        explicit OneSource(const char* clip, bool loop) {
            source = &world.scene().CreateObject("Speaker").AddComponent<SoundSource>();
            source->clip = AudioClip(clip);
            source->loop = loop;
            source->Play();
        }
        sdltest::World world{nullptr};
        SoundSource* source{nullptr};
    };
};

TEST_F(SdlAudioTest, WithNoDeviceItSaysSoOnceAndPlaysOnSilently) {
    // Must come after SetUp, which picks the drivers, and before Open, which looks for the device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio audio;
    std::vector<std::string> lines;
    EXPECT_FALSE(audio.Open(Bank(), [&](std::string_view l) { lines.emplace_back(l); }));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("without sound"), std::string::npos) << lines[0];
    EXPECT_TRUE(audio.silent());

    OneSource s("click", false);
    audio.Play(s.world.engine.soundEvents());
    s.source->PlayOneShot(AudioClip("chomp1"));
    s.source->SetVolume(0.5f);
    // A one-shot, a volume change and a pause follow the first start, so several kinds of event
    // meet the missing device without a second report.
    s.source->Pause();
    audio.Play(s.world.engine.soundEvents());
    EXPECT_EQ(lines.size(), 1u) << "silence is reported once, not per sound";
}

TEST_F(SdlAudioTest, WithNoDeviceAClipPlayedOnceStillEndsAfterItsLength) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio audio;
    audio.Open(Bank(), nullptr);
    OneSource s("ghostEaten", false);
    audio.Play(s.world.engine.soundEvents());
    const float length = static_cast<float>(Bank().Seconds("ghostEaten"));
    // Half the length, then 0.6 of it: 1.1 lengths in all, which leaves room for rounding. Neither
    // step alone reaches the end, so Update has to add up the time.
    audio.Update(s.world.scene(), 0.5f * length);
    EXPECT_TRUE(s.source->isPlaying());
    audio.Update(s.world.scene(), 0.6f * length);
    EXPECT_FALSE(s.source->isPlaying());
}

TEST_F(SdlAudioTest, ALoopNeverEnds) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio audio;
    audio.Open(Bank(), nullptr);
    OneSource s("musicNormal", true);
    audio.Play(s.world.engine.soundEvents());
    audio.Update(s.world.scene(), 1000.0f);
    EXPECT_TRUE(s.source->isPlaying());
}

TEST_F(SdlAudioTest, AnUnknownClipPlaysSilenceAndEndsAtOnce) {
    SdlAudio audio;
    std::vector<std::string> lines;
    audio.Open(Bank(), [&](std::string_view l) { lines.emplace_back(l); });
    OneSource s("noSuchClip", false);
    audio.Play(s.world.engine.soundEvents());
    // No time passes, yet the source ends: an unknown clip has no length to wait for.
    audio.Update(s.world.scene(), 0.0f);
    EXPECT_FALSE(s.source->isPlaying());
    EXPECT_TRUE(lines.empty() || !audio.silent()) << "the dummy driver is a device";
}

TEST_F(SdlAudioTest, APausedSourceIsNotFinished) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio audio;
    audio.Open(Bank(), nullptr);
    OneSource s("death", false);
    // Paused before the events are handed over, so start and pause arrive together. A paused
    // source still counts as playing, and the 100 seconds do not use up its clip.
    s.source->Pause();
    audio.Play(s.world.engine.soundEvents());
    audio.Update(s.world.scene(), 100.0f);
    EXPECT_TRUE(s.source->isPlaying());
    EXPECT_TRUE(s.source->isPaused());
}

TEST_F(SdlAudioTest, StoppingEverythingForgetsTheSources) {
    SdlAudio audio;
    audio.Open(Bank(), nullptr);
    OneSource s("musicFrightened", true);
    audio.Play(s.world.engine.soundEvents());
    audio.StopAll();
    // A later play of the same source gets a channel again and plays.
    s.source->Play();
    audio.Play(s.world.engine.soundEvents());
    if (!audio.silent()) {
        EXPECT_GE(Mix_Playing(-1), 1);
    }
}

// The options page's levels scale what each source asks for, music and sound apart: at once for
// what plays, and for every later start or switch.
TEST_F(SdlAudioTest, TheLevelsScaleSoundAndMusicApart) {
    SdlAudio audio;
    audio.Open(Bank(), nullptr);
    if (audio.silent()) {
        GTEST_SKIP() << "no sound device";
    }
    sdltest::World world{nullptr};
    auto& click = world.scene().CreateObject("Click").AddComponent<SoundSource>();
    auto& music = world.scene().CreateObject("Music").AddComponent<SoundSource>();
    music.music = true;
    click.clip = AudioClip("click");
    music.clip = AudioClip("musicNormal");
    music.loop = true;
    // The order of these two calls decides the channels checked below: click gets 0 and music gets
    // 1.
    click.Play();
    music.Play();
    audio.Play(world.engine.soundEvents());
    // Each source has its own channel, the first ones in the order they first played.
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_Volume(1, -1), MIX_MAX_VOLUME);
    audio.SetLevels({0.5f, 0.25f});
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(1, -1), MIX_MAX_VOLUME / 4);
    world.engine.RunFrame(0.0f);  // a new frame's events
    music.SetVolume(0.5f);        // the switch's own volume still counts
    audio.Play(world.engine.soundEvents());
    // The source's own 0.5 times the music level 0.25 is an eighth of the maximum.
    EXPECT_EQ(Mix_Volume(1, -1), MIX_MAX_VOLUME / 8);
    audio.SetLevels({0.0f, 1.0f});
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    // New levels replace the old ones instead of multiplying them: at level 1 the music is back at
    // its own 0.5.
    EXPECT_EQ(Mix_Volume(1, -1), MIX_MAX_VOLUME / 2);
}

// The clips are converted to the device's format a piece at a time, so that a page converts
// its music over several frames: what plays is what the mixer's own loader makes of the whole.
TEST_F(SdlAudioTest, AClipConvertedInPiecesIsTheClipTheMixerLoadsWhole) {
    const OtherForms others({{"slower", 22050, 1, 16, 70001},
                             {"stereo", 44100, 2, 16, 50003},
                             {"eightBit", 11025, 1, 8, 90001},
                             {"tiny", 44100, 1, 16, 3}});
    // Both pointers are cast to the base type because a braced list in a range-for needs one
    // element type.
    for (const engine::Clips* bank :
         {static_cast<const engine::Clips*>(&Bank()), static_cast<const engine::Clips*>(&others)}) {
        SdlAudio audio;
        audio.Open(*bank, nullptr);
        if (audio.silent()) {
            GTEST_SKIP() << "no sound device";
        }
        for (const std::string& name : bank->names()) {
            SCOPED_TRACE(name);
            const auto* wav = bank->Wav(name);
            // SDL_mixer converts to the format of the open device, so this works only after Open.
            // The last argument has it close the SDL_RWops, which reads the WAV bytes in place.
            Mix_Chunk* whole =
                Mix_LoadWAV_RW(SDL_RWFromConstMem(wav->data(), static_cast<int>(wav->size())), 1);
            ASSERT_NE(whole, nullptr) << Mix_GetError();
            const Mix_Chunk* pieces = audio.Loaded(name);
            ASSERT_NE(pieces, nullptr);
            EXPECT_EQ(pieces->alen, whole->alen);
            // Comparing up to the shorter length keeps a wrong length from reading past either
            // buffer.
            EXPECT_TRUE(std::equal(pieces->abuf, pieces->abuf + std::min(pieces->alen, whole->alen),
                                   whole->abuf));
            // The test loaded this chunk and frees it; the one from Loaded is merely borrowed.
            Mix_FreeChunk(whole);
        }
    }
}

}  // namespace
