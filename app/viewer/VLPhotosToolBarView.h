#pragma once

// A translucent black toolbar with slideshow transport buttons (previous,
// play or pause, next) that tells a delegate of presses; and a view whose
// player layer shows a player's video. Components a screen may place; UI thread.

#include <memory>
#include <vector>

#include "platform/media/PlayerLayer.h"
#include "platform/ui/View.h"

namespace pf {
class BarButtonItem;
class Toolbar;
}  // namespace pf

class VLPhotosToolBarViewDelegate {
public:
    virtual ~VLPhotosToolBarViewDelegate() = default;
    virtual void playButtonWasPressed() {}
    virtual void pauseButtonWasPressed() {}
    virtual void nextButtonWasPressed() {}
    virtual void previousButtonWasPressed() {}
};

class VLPhotosToolBarView : public pf::View {
public:
    static constexpr long kPaused = 1;
    static constexpr long kPlaying = 2;
    static constexpr double kFixedSpaceWidth = 47;
    /// Where the play or pause button stands among the items.
    static constexpr std::size_t kPlayPauseIndex = 5;

    explicit VLPhotosToolBarView(const pf::Rect& frame);
    ~VLPhotosToolBarView() override;
    static std::shared_ptr<VLPhotosToolBarView> create(const pf::Rect& frame);

    long playButtonState() const { return playButtonState_; }
    void setPlayButtonState(long state);
    std::shared_ptr<VLPhotosToolBarViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLPhotosToolBarViewDelegate>& d) { delegate_ = d; }

    void layoutSubviews() override;
    void playButtonPressed();
    void nextButtonPressed();
    void previousButtonPressed();

    const std::shared_ptr<pf::Toolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<pf::BarButtonItem>& playButton() const { return playButton_; }
    const std::shared_ptr<pf::BarButtonItem>& pauseButton() const { return pauseButton_; }

    std::string className() const override { return "VLPhotosToolBarView"; }

private:
    std::shared_ptr<pf::Toolbar> toolbar_;
    std::shared_ptr<pf::BarButtonItem> previousButton_, nextButton_, playButton_, pauseButton_;
    long playButtonState_ = kPlaying;
    std::weak_ptr<VLPhotosToolBarViewDelegate> delegate_;
};

/// A view showing a player's video through its player layer, which fills it.
class VLPlayerView : public pf::View {
public:
    explicit VLPlayerView(const pf::Rect& frame);
    static std::shared_ptr<VLPlayerView> create(const pf::Rect& frame) { return std::make_shared<VLPlayerView>(frame); }

    const std::shared_ptr<pf::PlayerLayer>& playerLayer() const { return playerLayer_; }
    std::shared_ptr<pf::Player> player() const { return playerLayer_->player(); }
    void setPlayer(std::shared_ptr<pf::Player> player) { playerLayer_->setPlayer(std::move(player)); }
    void layoutSubviews() override;

    std::string className() const override { return "VLPlayerView"; }

private:
    std::shared_ptr<pf::PlayerLayer> playerLayer_;
};
