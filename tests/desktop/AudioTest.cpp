// The mixer-backed audio engine against SDL2_mixer's real channels (SDL's dummy audio driver).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "WavFile.h"
#include "desktop/MixerAudioEngine.h"
#include "engine/FileUtils.h"
#include "support/TempDir.h"

using tvo::desktop::MixerAudioEngine;

// Each test drives the engine and then asks SDL_mixer directly what its channels are doing, so the
// engine's own bookkeeping is checked against the mixer's. `dir` is declared before `audio` and so
// outlives it: the sound files exist for as long as the engine does.
class MixerAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before audio.open(), since SDL reads the variable when it starts its
        // audio. The final 1 replaces a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // WAV data under an ".mp3" name, as the pack ships its music.
        ASSERT_TRUE(writeToneWav((dir.path() / "Loop.mp3").string(), 2.0));
        ASSERT_TRUE(writeToneWav((dir.path() / "Beep.wav").string(), 2.0));
        tvo::FileUtils::getInstance()->setResourceRoot(dir.str());
        tvo::FileUtils::getInstance()->setSearchPaths({});
        ASSERT_TRUE(audio.open());
    }
    void TearDown() override { audio.close(); }

    TempDir dir;
    MixerAudioEngine audio;
};

TEST_F(MixerAudio, MusicPlaysPausesAndResumesOnTheMusicChannel) {
    audio.playBackgroundMusic("Loop.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.pauseBackgroundMusic();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    // SDL_mixer still counts paused music as playing, so the engine has to take the pause into
    // account to answer false here.
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    audio.resumeBackgroundMusic();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.stopBackgroundMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(MixerAudio, VolumesReachTheMixerClamped) {
    struct Case {
        float set;
        float stored;
        int mixer;
    };
    // The mixer's scale runs to MIX_MAX_VOLUME, 128, so 0.5 becomes 64. Values outside 0 to 1 are
    // clamped. NAN needs care of its own, as every ordered comparison with it is false; it has to
    // end up as 0.
    const Case cases[] = {{0.5f, 0.5f, 64}, {1.0f, 1.0f, MIX_MAX_VOLUME},
                          {0.0f, 0.0f, 0},  {2.0f, 1.0f, MIX_MAX_VOLUME},
                          {-1.0f, 0.0f, 0}, {NAN, 0.0f, 0}};
    audio.playBackgroundMusic("Loop.mp3", true);
    for (const Case& c : cases) {
        audio.setBackgroundMusicVolume(c.set);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), c.stored) << c.set;
        // A volume of -1 asks for the current value without changing it.
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer) << c.set;

        audio.setEffectsVolume(c.set);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), c.stored) << c.set;
        EXPECT_EQ(Mix_Volume(0, -1), c.mixer) << c.set;
    }
    // An effect started later plays at the volume set before.
    audio.setEffectsVolume(0.25f);
    unsigned id = audio.playEffect("Beep.wav", true);
    int channel = audio.channelOf(id);
    ASSERT_GE(channel, 0);
    // 0.25 of 128 is 32.
    EXPECT_EQ(Mix_Volume(channel, -1), 32);
}

TEST_F(MixerAudio, EffectsPlayOnChannelsAndStopByIdOrAll) {
    // Looped, so that neither effect can run out before the checks below.
    unsigned a = audio.playEffect("Beep.wav", true);
    unsigned b = audio.playEffect("Beep.wav", true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    int ca = audio.channelOf(a), cb = audio.channelOf(b);
    ASSERT_GE(ca, 0);
    ASSERT_GE(cb, 0);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(Mix_Playing(ca), 1);

    audio.stopEffect(a);
    EXPECT_EQ(Mix_Playing(ca), 0);
    EXPECT_EQ(audio.channelOf(a), -1);
    EXPECT_EQ(Mix_Playing(cb), 1) << "stopping one effect leaves the other";

    audio.stopEffect(a);  // already stopped: nothing else happens
    EXPECT_EQ(Mix_Playing(cb), 1);

    audio.stopAllEffects();
    // Channel -1 stands for all channels, and the result is the number playing.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudio, MissingAndUndecodableFilesPlayNothingWithoutFailing) {
    {
        std::FILE* f = std::fopen((dir.path() / "Broken.mp3").c_str(), "wb");
        std::fputs("not a sound at all", f);
        std::fclose(f);
    }
    audio.playBackgroundMusic("Missing.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    audio.playBackgroundMusic("Broken.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    unsigned id = audio.playEffect("Broken.mp3");
    // A file that cannot be decoded still yields a non-zero id, so the id alone does not tell a
    // caller that a sound is playing; channelOf() returning -1 does.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(audio.channelOf(id), -1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerAudio, ANewEffectPlaysEvenWhenEveryChannelIsBusy) {
    // Long looping effects keep every channel busy: the pool grows, and once it is at its largest
    // the effect started first makes room for the newest.
    std::vector<unsigned> ids;
    // A hundred is more than the pool can grow to, as the first id losing its channel shows. The
    // checks after the loop fix only a lower bound of 32 channels, not the exact maximum.
    for (int i = 0; i < 100; ++i) {
        ids.push_back(audio.playEffect("Beep.wav", true));
        ASSERT_GE(audio.channelOf(ids.back()), 0) << "effect " << i << " was dropped";
    }
    EXPECT_GE(Mix_Playing(-1), 32);
    EXPECT_EQ(audio.channelOf(ids.front()), -1) << "the oldest effect gave up its channel";
    EXPECT_GE(audio.channelOf(ids[98]), 0) << "a recent effect still plays";
    audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}
