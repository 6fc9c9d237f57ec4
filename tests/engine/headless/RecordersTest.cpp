// The services of headless runs and the offline ad client keep bounded memory however long the
// game plays: a count of every request, and the text of the most recent ones.
#include <gtest/gtest.h>

#include <string>

#include "engine/NullServices.hpp"
#include "engine/headless/Recorders.hpp"
#include "tests/soak/Heap.hpp"

namespace {

constexpr int kLevelStarts = 100000;  // one interstitial each: some 300 hours of endless play

TEST(Recorders, AdClientsKeepNoInterstitialButTheLatest) {
    engine::OfflineAdClient offline;
    engine::RecordingAdClient recording(true);
    offline.CreateInterstitial("unit");
    recording.CreateInterstitial("unit");
    const std::size_t before = soak::HeapInUse();
    for (int i = 0; i < kLevelStarts; ++i) {
        offline.CreateInterstitial("unit").LoadAd(engine::AdRequest{});
        recording.CreateInterstitial("unit").LoadAd(engine::AdRequest{});
    }
    EXPECT_LT(soak::HeapInUse(), before + 1024);
    EXPECT_EQ(recording.interstitialsCreated, kLevelStarts + 1);
    EXPECT_EQ(recording.interstitialLoads, kLevelStarts);
    ASSERT_NE(recording.current(), nullptr);
    EXPECT_TRUE(recording.current()->IsLoaded());
    EXPECT_FALSE(offline.CreateInterstitial("unit").IsLoaded());
}

TEST(Recorders, CallsAndAddressesKeepARecentWindowAndACountOfAll) {
    engine::RecordingAndroidBridge bridge;
    engine::RecordingUrlOpener urls;
    bridge.CurrentActivity();
    urls.OpenURL("https://example.org/0");
    const std::size_t before = soak::HeapInUse();
    for (int i = 1; i <= kLevelStarts; ++i) {
        bridge.CurrentActivity();
        urls.OpenURL("https://example.org/" + std::to_string(i));
    }
    EXPECT_LT(soak::HeapInUse(), before + std::size_t{64} * 1024);
    EXPECT_EQ(urls.opened.total(), kLevelStarts + 1u);
    EXPECT_EQ(urls.opened.size(), engine::RecentLines::kKept);
    EXPECT_EQ(urls.opened[urls.opened.size() - 1],
              "https://example.org/" + std::to_string(kLevelStarts));
    EXPECT_EQ(bridge.calls.total(), kLevelStarts + 1u);
    EXPECT_EQ(bridge.calls[bridge.calls.size() - 1],
              "CurrentActivity -> #" + std::to_string(kLevelStarts + 1));
    // What came after a count already read, as the trace reads it frame by frame.
    const auto fresh = urls.opened.Since(urls.opened.total() - 2);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0], "https://example.org/" + std::to_string(kLevelStarts - 1));
    EXPECT_TRUE(urls.opened.Since(urls.opened.total()).empty());
    EXPECT_EQ(urls.opened.Since(0).size(), engine::RecentLines::kKept);
}

}  // namespace
