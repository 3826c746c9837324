// The application delegate's casting questions go to the installed casting
// services; without them nothing is cast.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/VLAppDelegateNeighbours.h"
#include "app/foundation/VLCastingServices.h"

namespace {

// Stands in for real casting: the test sets the streaming answer by hand and reads back the pause
// requests in the order they came.
class NeighbourCastingRecorder final : public VLCastingServices {
public:
    bool streaming = false;
    std::vector<bool> pauses;
    bool isConnected() const override { return true; }
    bool isStreamingContent() const override { return streaming; }
    void pauseCastMedia(bool pause) override { pauses.push_back(pause); }
};

class AppDelegateNeighboursCastingTest : public ::testing::Test {
protected:
    // The current casting services are shared by the whole process, so they are saved here and put
    // back in TearDown; otherwise the recorder would stay installed for later tests.
    void SetUp() override { previous = VLCastingServicesProvider::current(); }
    void TearDown() override { VLCastingServicesProvider::setCurrent(previous); }
    std::shared_ptr<VLCastingServices> previous;
};

TEST_F(AppDelegateNeighboursCastingTest, TheCastMediaIsAskedAndPausedThroughTheCastingServices) {
    auto neighbours = makeLandedAppDelegateNeighbours();
    VLCastingServicesProvider::setCurrent(nullptr);
    EXPECT_FALSE(neighbours->isStreamingContent());
    EXPECT_FALSE(neighbours->isCastConnected());
    // Nothing is installed, so this call only has to return.
    neighbours->pauseCastMedia(true);

    auto casting = std::make_shared<NeighbourCastingRecorder>();
    // Installed after the neighbours were made, so they must look up the current services at each
    // question and not keep those found at creation.
    VLCastingServicesProvider::setCurrent(casting);
    EXPECT_FALSE(neighbours->isStreamingContent());
    casting->streaming = true;
    EXPECT_TRUE(neighbours->isStreamingContent());
    neighbours->pauseCastMedia(true);
    neighbours->pauseCastMedia(false);
    // Exactly two entries: the pause sent while nothing was installed was not held back and
    // delivered later.
    EXPECT_EQ(casting->pauses, (std::vector<bool>{true, false}));
}

}  // namespace
