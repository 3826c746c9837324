/*
 * Keeps the state of a simulated audio session in memory, logs the calls made on it and posts its
 * system events on request. Each setter takes the lock, asks record() whether that kind of call is
 * set to fail, and changes its field only on success. The post methods leave the stored state as
 * it is. One mutex guards the slot of the shared session, and another in each session guards that
 * session's fields.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/NotificationCenter.h"

namespace pf {

namespace {

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

// The reference is to be used only while sharedMutex() is held, since resetForTesting() may
// replace what it refers to.
std::shared_ptr<AudioSession>& sharedSlot() {
    static std::shared_ptr<AudioSession> s;
    return s;
}

}  // namespace

std::shared_ptr<AudioSession> AudioSession::sharedInstance() {
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot()) sharedSlot() = std::make_shared<AudioSession>();
    return sharedSlot();
}

void AudioSession::resetForTesting() {
    std::lock_guard lock(sharedMutex());
    // A caller that still holds the earlier session keeps a working object, but its posts carry
    // that object as sender, not the new shared one.
    sharedSlot() = std::make_shared<AudioSession>();
}

bool AudioSession::record(Call call, const std::string& text, ErrorPtr* error) {
    // Called with the lock held.
    auto it = failures_.find(call);
    // An entry with a null error counts as no failure, which is how failCall() with null lifts
    // one. The attempt is logged either way: "setActive YES" set to fail is kept as "setActive YES
    // failed". On success the caller's error is left untouched.
    const bool fails = it != failures_.end() && it->second;
    calls_.push_back(fails ? text + " failed" : text);
    if (fails && error) *error = it->second;
    return !fails;
}

bool AudioSession::setCategory(const std::string& category, ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    if (!record(Call::setCategory, "setCategory " + category, error)) return false;
    category_ = category;
    return true;
}

bool AudioSession::setMode(const std::string& mode, ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    if (!record(Call::setMode, "setMode " + mode, error)) return false;
    mode_ = mode;
    return true;
}

bool AudioSession::setActive(bool active, ErrorPtr* error) {
    std::lock_guard lock(mutex_);
    if (!record(Call::setActive, active ? "setActive YES" : "setActive NO", error)) return false;
    active_ = active;
    return true;
}

std::string AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

std::string AudioSession::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

bool AudioSession::isOtherAudioPlaying() const {
    std::lock_guard lock(mutex_);
    return otherAudio_;
}

void AudioSession::setOtherAudioPlaying(bool playing) {
    std::lock_guard lock(mutex_);
    otherAudio_ = playing;
}

void AudioSession::failCall(Call call, ErrorPtr error) {
    std::lock_guard lock(mutex_);
    failures_[call] = std::move(error);
}

std::vector<std::string> AudioSession::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void AudioSession::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void AudioSession::postInterruption(AudioSessionInterruptionType type) {
    postInterruptionType(static_cast<long>(type));
}

void AudioSession::postInterruptionType(long type) {
    Dictionary info;
    info.set(kAudioSessionInterruptionTypeKey, Value(type));
    // Posted without holding the session's mutex, so an observer that reads category() or
    // isActive() during the post does not deadlock. shared_from_this() needs a session owned by a
    // shared_ptr.
    NotificationCenter::defaultCenter()->postNotificationName(kAudioSessionInterruptionNotification, shared_from_this(),
                                                              info);
}

void AudioSession::postRouteChange(long reason) {
    Dictionary info;
    info.set(kAudioSessionRouteChangeReasonKey, Value(reason));
    NotificationCenter::defaultCenter()->postNotificationName(kAudioSessionRouteChangeNotification, shared_from_this(),
                                                              info);
}

void AudioSession::postMediaServicesWereLost() {
    NotificationCenter::defaultCenter()->postNotificationName(kAudioSessionMediaServicesWereLostNotification,
                                                              shared_from_this());
}

void AudioSession::postMediaServicesWereReset() {
    NotificationCenter::defaultCenter()->postNotificationName(kAudioSessionMediaServicesWereResetNotification,
                                                              shared_from_this());
}

std::string AudioSession::description() const {
    std::lock_guard lock(mutex_);
    // Reads the fields directly, because category() and isActive() would lock the same
    // non-recursive mutex again.
    return "<AudioSession " + category_ + " " + (active_ ? "active" : "inactive") + ">";
}

}  // namespace pf
