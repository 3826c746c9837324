// A photo-library video is read from the bytes the library keeps for it:
// its "assets-library://" address (whatever extension it was written with)
// opens in the asset reader, the movie player and the queue player's item,
// played on the manual clock; an address the library does not resolve fails
// with the error the player reports, and a failing library with its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/Player.h"
#include "platform/media/URLAsset.h"
#include "platform/net/URLErrors.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"

namespace {

using namespace pftest;

// Encodes one four-second movie for the suite, puts it into the assets library, and opens it by
// its library address through a URL asset, the movie player and the queue player. libraryMovie()
// supplies the asset, libraryVideoAddress() turns its identifier into the address, and movies_ and
// players_ keep the players alive until they are cleared. Playback time moves when advance() moves
// the manual clock, with the main loop run around each step. The second test sends failing
// addresses through the same readers and compares the errors they report.
constexpr double kLibraryMovieSeconds = 4;

// The folder is declared before the path because members are initialised in that order and the
// path is built from the folder. The movie is the one file written there, which is why seeding
// from the folder is expected to give exactly one asset.
struct LibraryMovieFiles {
    TempDir folder;
    std::string movie;
    LibraryMovieFiles() : movie(folder.path() + "/clip.mp4") { makeMovie(movie, kLibraryMovieSeconds); }
};

// Made and deleted with the suite, so the movie is encoded once for both tests.
LibraryMovieFiles* gLibraryMovie = nullptr;

/// The address the photo-library screens make for a video: "MOV" whatever the file is.
pf::URLPtr libraryVideoAddress(const pf::AssetPtr& asset) {
    const std::string identifier = asset->localIdentifier();
    // Keeps what stands before the first slash: "AB12/L0/001" gives "AB12". Without a slash find()
    // returns npos, and substr() then keeps the whole identifier.
    const std::string id = identifier.substr(0, identifier.find('/'));
    return pf::URL::URLWithString("assets-library://asset/asset.MOV?id=" + id + "&ext=MOV");
}

class LibraryAssetMediaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gLibraryMovie = new LibraryMovieFiles; }
    static void TearDownTestSuite() {
        delete gLibraryMovie;
        gLibraryMovie = nullptr;
    }
    void SetUp() override { pf::AssetsLibrary::reset(); }
    // The players go first, then the loop runs what their going has queued, and the library they
    // read from is emptied last.
    void TearDown() override {
        movies_.clear();
        players_.clear();
        pf::test::runUntilIdle();
        pf::AssetsLibrary::reset();
    }

    /// The movie as an asset of the library: seeded from its file, or made in memory from its bytes.
    static pf::AssetPtr libraryMovie(bool seeded) {
        if (seeded) {
            auto made = pf::AssetsLibrary::seedFromFolder(gLibraryMovie->folder.path());
            // Anything but exactly one asset becomes null, which the caller's ASSERT_TRUE turns
            // into a failure.
            return made.size() == 1 ? made[0] : nullptr;
        }
        const std::string bytes = readFile(gLibraryMovie->movie);
        auto asset = pf::AssetsLibrary::addSavedPhoto(pf::Data(bytes.begin(), bytes.end()));
        // The bytes go in through the call for photos, so the asset has to be marked as a video
        // afterwards.
        asset->setType(pf::kAssetTypeVideo);
        return asset;
    }
    pf::MoviePlayerControllerPtr moviePlayer(const pf::URLPtr& url) {
        auto player = pf::MoviePlayerController::create(url);
        // With autoplay off, preparing does not start the movie, and the time starts to move at
        // the test's own play().
        player->setShouldAutoplay(false);
        movies_.push_back(player);
        return player;
    }
    // The first run of the loop handles what is already queued at the old time; the second
    // delivers what the step has made due. Leaving out the first would let an open or a play take
    // effect after the clock had moved.
    void advance(double seconds) {
        pf::test::runUntilIdle();
        clock_.advance(seconds);
        pf::test::runUntilIdle();
    }

    // Declared before the players, so it is destroyed after them: members go in reverse order.
    pf::test::ManualClockScope clock_;
    std::vector<pf::MoviePlayerControllerPtr> movies_;
    std::vector<pf::PlayerPtr> players_;
};

TEST_F(LibraryAssetMediaTest, ALibraryVideoOpensAndPlaysInEveryReader) {
    for (bool seeded : {true, false}) {
        SCOPED_TRACE(seeded ? "seeded from its file" : "made in memory");
        // Both passes share one SetUp(), so the second clears away the first one's players and
        // asset itself. Otherwise the library would hold two copies of the movie.
        pf::AssetsLibrary::reset();
        movies_.clear();
        players_.clear();
        pf::test::runUntilIdle();
        auto asset = libraryMovie(seeded);
        ASSERT_TRUE(asset);
        const pf::URLPtr url = libraryVideoAddress(asset);
        // If the two addresses were the same text, the rest would not show that the id alone finds
        // the asset.
        ASSERT_NE(url->absoluteString(), asset->assetURL()->absoluteString()) << "another extension, the same id";

        EXPECT_NEAR(pf::URLAsset::create(url)->duration().seconds(), kLibraryMovieSeconds, 0.1);

        auto movie = moviePlayer(url);
        movie->prepareToPlay();
        pf::test::runUntilIdle();
        ASSERT_TRUE(movie->isPreparedToPlay()) << (movie->error() ? movie->error()->description() : "");
        EXPECT_NEAR(movie->duration(), kLibraryMovieSeconds, 0.1);
        movie->play();
        advance(2);
        EXPECT_NEAR(movie->currentPlaybackTime(), 2.0, 0.01);
        // Two seconds at 30 frames a second are 60 frames; one either way is allowed at the edges.
        EXPECT_NEAR(static_cast<double>(movie->currentItem()->framesRendered()), 60.0, 1.0);
        // A seek reads where the time is.
        movie->setCurrentPlaybackTime(1);
        advance(0.5);
        EXPECT_NEAR(movie->currentPlaybackTime(), 1.5, 0.05);
        std::vector<long long> reasons;
        // Added after the seek, so the list holds just what the run to the end posts.
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            pf::MPMoviePlayerPlaybackDidFinishNotification, movie, [&](const pf::Notification& n) {
                reasons.push_back(n.userInfo()[pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey].integerValue());
            });
        // From 1.5, three more seconds would read 4.5 in a movie of 4, so the time has to stop at
        // the duration.
        advance(3);
        EXPECT_NEAR(movie->currentPlaybackTime(), movie->duration(), 0.05) << "the time reads the end";
        EXPECT_EQ(reasons, std::vector<long long>{static_cast<long long>(pf::MovieFinishReason::PlaybackEnded)});

        auto player = pf::Player::playerWithURL(url);
        players_.push_back(player);
        // There is no prepare step here: play() and one run of the loop must bring the item to
        // ready.
        player->play();
        pf::test::runUntilIdle();
        const auto item = player->currentItem();
        ASSERT_EQ(item->status(), pf::PlayerItemStatus::ReadyToPlay);
        EXPECT_NEAR(item->duration().seconds(), kLibraryMovieSeconds, 0.1);
        advance(1);
        EXPECT_NEAR(player->currentTime().seconds(), 1.0, 0.01);
        // One second is about 30 frames; the bound is lower, as the exact count was checked on the
        // movie player.
        EXPECT_GT(item->framesRendered(), 25u);
    }
}

TEST_F(LibraryAssetMediaTest, AnAddressTheLibraryDoesNotResolveFailsWithItsError) {
    auto kept = libraryMovie(false);
    auto removed = libraryMovie(false);
    // The address is taken while the asset is still in the library; the removal then leaves an
    // address with a well-formed id that no longer resolves. The other copy stays for the failing
    // lookup and for the last check.
    const pf::URLPtr gone = libraryVideoAddress(removed);
    ASSERT_TRUE(pf::AssetsLibrary::removeAsset(removed));
    // One row per failing address. lookupFails makes the library itself fail, and the error is
    // then expected in the library's own domain instead of the URL one.
    struct Case {
        const char* name;
        pf::URLPtr url;
        bool lookupFails;
        const char* domain;
        long code;
    };
    const Case cases[] = {
        {"unknown id", pf::URL::URLWithString("assets-library://asset/asset.MOV?id=0000-NONE&ext=MOV"), false,
         pf::kURLErrorDomain, pf::kURLErrorFileDoesNotExist},
        {"no id", pf::URL::URLWithString("assets-library://asset/asset.MOV"), false, pf::kURLErrorDomain,
         pf::kURLErrorFileDoesNotExist},
        {"deleted from the library", gone, false, pf::kURLErrorDomain, pf::kURLErrorFileDoesNotExist},
        {"the library fails", libraryVideoAddress(kept), true, pf::kAssetsLibraryErrorDomain,
         pf::AssetsLibraryDataUnavailableError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each pass, so a fault switched on by one row does not carry over to the
        // next.
        pf::AssetsLibraryFaults faults;
        faults.lookupFails = c.lookupFails;
        pf::AssetsLibrary::setFaults(faults);

        // The URL asset shows the failure as an indefinite duration rather than as zero.
        EXPECT_TRUE(pf::URLAsset::create(c.url)->duration().isIndefinite());

        auto movie = moviePlayer(c.url);
        std::vector<long long> reasons;
        // Added before play(), so a failure posted during that call would be caught as well.
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            pf::MPMoviePlayerPlaybackDidFinishNotification, movie, [&](const pf::Notification& n) {
                reasons.push_back(n.userInfo()[pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey].integerValue());
            });
        movie->play();
        pf::test::runUntilIdle();
        EXPECT_FALSE(movie->isPreparedToPlay());
        // Comparing the whole list also checks that the failure is told once.
        EXPECT_EQ(reasons, std::vector<long long>{static_cast<long long>(pf::MovieFinishReason::PlaybackError)});
        ASSERT_TRUE(movie->error());
        EXPECT_EQ(movie->error()->domain(), c.domain);
        EXPECT_EQ(movie->error()->code(), c.code);

        auto player = pf::Player::playerWithURL(c.url);
        players_.push_back(player);
        player->play();
        pf::test::runUntilIdle();
        // Fatal, since the lines below read the error that a failed item carries.
        ASSERT_EQ(player->currentItem()->status(), pf::PlayerItemStatus::Failed);
        ASSERT_TRUE(player->currentItem()->error());
        EXPECT_EQ(player->currentItem()->error()->code(), c.code);
        // The wording is checked for addresses that do not resolve. When the library fails, its
        // own error is passed on, and its code alone is compared.
        if (!c.lookupFails) {
            EXPECT_NE(player->currentItem()->error()->localizedDescription().find("photo library"), std::string::npos)
                << player->currentItem()->error()->localizedDescription();
        }
    }
    // The last row left the lookup fault on; without this the kept asset would fail too.
    pf::AssetsLibrary::setFaults({});
    // The library's own asset still plays: the failures were the addresses'.
    auto movie = moviePlayer(libraryVideoAddress(kept));
    movie->prepareToPlay();
    pf::test::runUntilIdle();
    EXPECT_TRUE(movie->isPreparedToPlay());
}

}  // namespace
