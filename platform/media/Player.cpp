/*
 * Drives one player item at a time and, for the queue player, decides which item that is. The
 * player owns the rate and the list of time observers and passes both to each item it attaches, so
 * they carry over from one item to the next. An item reports its end through a callback, which
 * pauses, advances or does nothing according to the end action. Queue changes edit the item list
 * first and then call showHead, which makes the front item current.
 */
#include "platform/media/Player.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/detail/PlaybackCore.h"

namespace pf {

namespace {

/// The token of a periodic time observer.
class PlayerTimeObserverToken final : public Object {
public:
    PlayerTimeObserverToken(long id, std::weak_ptr<detail::TimeObserverList> list) : id(id), list(std::move(list)) {}
    const long id;
    // Weak, so a kept token does not keep the observer list alive; once the list is gone, removing
    // the token does nothing.
    const std::weak_ptr<detail::TimeObserverList> list;
};

}  // namespace

Player::Player() : observers_(std::make_shared<detail::TimeObserverList>()) {}

std::shared_ptr<Player> Player::create(PlayerItemPtr item) {
    std::shared_ptr<Player> player(new Player());
    // Set only after the shared pointer owns the player: attachCurrentItem uses weak_from_this,
    // which is still empty inside the constructor.
    if (item) player->replaceCurrentItemWithPlayerItem(std::move(item));
    return player;
}

std::shared_ptr<Player> Player::playerWithURL(URLPtr url) {
    return create(PlayerItem::playerItemWithURL(std::move(url)));
}

Player::~Player() {
    if (currentItem_) currentItem_->detach();
}

void Player::setRate(double rate) {
    // Setting the same rate again sends no change notifications and does not reach the item.
    if (rate == rate_) return;
    willChangeValueForKey("rate");
    rate_ = rate;
    didChangeValueForKey("rate");
    if (currentItem_) currentItem_->setRate(rate);
}

void Player::replaceCurrentItemWithPlayerItem(PlayerItemPtr item) {
    if (item == currentItem_) return;
    PlayerItemPtr old = currentItem_;
    // One item reads at a time: the old one stops before the new one starts.
    if (old) old->detach();
    willChangeValueForKey("currentItem");
    currentItem_ = std::move(item);
    didChangeValueForKey("currentItem");
    // Comes last because it reads currentItem_. The new item receives the present rate, so
    // replacing an item during playback goes on playing.
    attachCurrentItem();
}

void Player::attachCurrentItem() {
    if (!currentItem_) return;
    // The callback is stored with the item that the player owns; a strong pointer to either would
    // form a cycle and keep both alive.
    std::weak_ptr<Player> weakPlayer = weak_from_this();
    std::weak_ptr<PlayerItem> weakItem = currentItem_;
    currentItem_->attach(observers_, rate_, [weakPlayer, weakItem] {
        auto player = weakPlayer.lock();
        auto item = weakItem.lock();
        if (player && item) player->currentItemDidPlayToEnd(item);
    });
}

void Player::currentItemDidPlayToEnd(const PlayerItemPtr& item) {
    // A late report from an item that has since been replaced must not pause the current one.
    if (item != currentItem_) return;
    if (actionAtItemEnd_ == PlayerActionAtItemEnd::Pause) setRate(0);
}

MediaTime Player::currentTime() const {
    return currentItem_ ? currentItem_->currentTime() : MediaTime::zero();
}

void Player::seekToTime(MediaTime time, std::function<void(bool)> completion) {
    if (currentItem_) {
        currentItem_->seekToTime(time, std::move(completion));
    } else if (completion) {
        // With no item the seek fails, but the completion still arrives later on the main queue
        // and not inside this call.
        DispatchQueue::main().async([completion] { completion(false); });
    }
}

ObjectPtr Player::addPeriodicTimeObserverForInterval(MediaTime interval, std::shared_ptr<DispatchQueue> queue,
                                                     std::function<void(MediaTime)> block) {
    // An interval that is not numeric, or is zero or negative, falls back to half a second.
    const double seconds = interval.isNumeric() && interval.seconds() > 0 ? interval.seconds() : 0.5;
    const long id = observers_->add(seconds, std::move(queue), std::move(block));
    if (currentItem_)
        if (auto core = currentItem_->core()) core->observersChanged();
    return std::make_shared<PlayerTimeObserverToken>(id, observers_);
}

void Player::removeTimeObserver(const ObjectPtr& token) {
    auto t = std::dynamic_pointer_cast<PlayerTimeObserverToken>(token);
    if (!t) return;
    if (auto list = t->list.lock()) list->remove(t->id);
}

Value Player::valueForKey(const std::string& key) const {
    if (key == "rate") return Value(rate_);
    if (key == "currentItem") return currentItem_ ? Value(std::static_pointer_cast<Object>(currentItem_)) : Value();
    return Observable::valueForKey(key);
}

// MARK: - Queue player

std::shared_ptr<QueuePlayer> QueuePlayer::create(std::vector<PlayerItemPtr> items) {
    std::shared_ptr<QueuePlayer> player(new QueuePlayer());
    // Null items and repeats are skipped, so each item is in the queue once; the lookups by item
    // elsewhere rely on this.
    for (auto& item : items)
        if (item && std::find(player->items_.begin(), player->items_.end(), item) == player->items_.end())
            player->items_.push_back(std::move(item));
    player->showHead();
    return player;
}

void QueuePlayer::showHead() {
    // Calls the base version on purpose: the override edits the queue and calls showHead again. If
    // the front item is already current, the base returns at once and playback is undisturbed.
    Player::replaceCurrentItemWithPlayerItem(items_.empty() ? nullptr : items_.front());
}

// Past the last item the queue is empty and the current item becomes none, while the rate stays as
// it was.
void QueuePlayer::advanceToNextItem() {
    if (!items_.empty()) items_.erase(items_.begin());
    showHead();
}

bool QueuePlayer::canInsertItem(const PlayerItemPtr& item, const PlayerItemPtr& afterItem) const {
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return false;
    return !afterItem || std::find(items_.begin(), items_.end(), afterItem) != items_.end();
}

void QueuePlayer::insertItem(const PlayerItemPtr& item, const PlayerItemPtr& afterItem) {
    if (!canInsertItem(item, afterItem)) return;
    if (afterItem)
        items_.insert(std::find(items_.begin(), items_.end(), afterItem) + 1, item);
    else
        items_.push_back(item);
    // Only a player without a current item needs this; otherwise the new item waits behind the
    // front one.
    if (!currentItem_) showHead();
}

void QueuePlayer::removeItem(const PlayerItemPtr& item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    const bool head = it == items_.begin();
    items_.erase(it);
    // Removing an item further back leaves the current one playing.
    if (head) showHead();
}

void QueuePlayer::removeAllItems() {
    items_.clear();
    showHead();
}

void QueuePlayer::replaceCurrentItemWithPlayerItem(PlayerItemPtr item) {
    if (!items_.empty()) items_.erase(items_.begin());
    if (item) {
        // The item may already wait further back, so it is taken out before it goes to the front.
        // Replacing with C in the queue A, B, C drops A, removes C and leaves C, B. With none, A
        // is dropped and B becomes current.
        items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
        items_.insert(items_.begin(), std::move(item));
    }
    showHead();
}

void QueuePlayer::currentItemDidPlayToEnd(const PlayerItemPtr& item) {
    if (item != currentItem_) return;
    // The finished item leaves the queue only for Advance; for Pause and None it stays at the
    // front.
    if (actionAtItemEnd_ == PlayerActionAtItemEnd::Advance)
        advanceToNextItem();
    else
        Player::currentItemDidPlayToEnd(item);
}

}  // namespace pf
