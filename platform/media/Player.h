#pragma once

// The audio player: plays one item at a rate (0 paused, 1 playing) on the
// clock, with periodic time observers. The queue player plays its items one
// after another. Observable keys: "rate", "currentItem". Main thread.

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/media/PlayerItem.h"

namespace pf {

class DispatchQueue;

namespace detail {
class TimeObserverList;
}

/// What the player does when its item plays to the end.
enum class PlayerActionAtItemEnd { Advance = 0, Pause = 1, None = 2 };

class Player : public Observable, public std::enable_shared_from_this<Player> {
public:
    static std::shared_ptr<Player> create(PlayerItemPtr item = nullptr);
    static std::shared_ptr<Player> playerWithURL(URLPtr url);
    ~Player() override;

    double rate() const { return rate_; }
    void setRate(double rate);
    void play() { setRate(1.0); }
    void pause() { setRate(0.0); }

    const PlayerItemPtr& currentItem() const { return currentItem_; }
    /// None lets the current item go.
    virtual void replaceCurrentItemWithPlayerItem(PlayerItemPtr item);
    MediaTime currentTime() const;
    void seekToTime(MediaTime time, std::function<void(bool finished)> completion = {});

    PlayerActionAtItemEnd actionAtItemEnd() const { return actionAtItemEnd_; }
    void setActionAtItemEnd(PlayerActionAtItemEnd action) { actionAtItemEnd_ = action; }

    /// Calls `block` on `queue` (the main queue when none) each time the
    /// playback time passes a multiple of `interval`, and when playback
    /// starts, stops or jumps. The token goes to `removeTimeObserver`.
    ObjectPtr addPeriodicTimeObserverForInterval(MediaTime interval, std::shared_ptr<DispatchQueue> queue,
                                                 std::function<void(MediaTime)> block);
    void removeTimeObserver(const ObjectPtr& token);

    Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "AVPlayer"; }

protected:
    Player();
    /// The current item played to its end (main queue).
    virtual void currentItemDidPlayToEnd(const PlayerItemPtr& item);
    void attachCurrentItem();

    PlayerItemPtr currentItem_;
    PlayerActionAtItemEnd actionAtItemEnd_ = PlayerActionAtItemEnd::Pause;

private:
    double rate_ = 0;
    std::shared_ptr<detail::TimeObserverList> observers_;
};

using PlayerPtr = std::shared_ptr<Player>;

/// Plays its items in order, advancing at each end; a finished item leaves the queue.
class QueuePlayer final : public Player {
public:
    static std::shared_ptr<QueuePlayer> create(std::vector<PlayerItemPtr> items = {});

    const std::vector<PlayerItemPtr>& items() const { return items_; }
    void advanceToNextItem();
    bool canInsertItem(const PlayerItemPtr& item, const PlayerItemPtr& afterItem) const;
    /// After `afterItem`, or at the end without one.
    void insertItem(const PlayerItemPtr& item, const PlayerItemPtr& afterItem);
    void removeItem(const PlayerItemPtr& item);
    void removeAllItems();
    void replaceCurrentItemWithPlayerItem(PlayerItemPtr item) override;
    std::string className() const override { return "AVQueuePlayer"; }

private:
    QueuePlayer() { actionAtItemEnd_ = PlayerActionAtItemEnd::Advance; }
    void currentItemDidPlayToEnd(const PlayerItemPtr& item) override;
    void showHead();

    std::vector<PlayerItemPtr> items_;
};

}  // namespace pf
