#pragma once

// The application's shared audio session: its category, mode and activation,
// whether other applications' audio plays, and the session's notifications
// (interruptions, route changes, media services lost and reset), each posted
// on the default centre with the shared session as sender. Nothing reaches a
// sound device: tests inject failures per call and post the system's events.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

namespace pf {

inline constexpr const char* kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* kAudioSessionModeDefault = "AVAudioSessionModeDefault";

inline constexpr const char* kAudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
inline constexpr const char* kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
inline constexpr const char* kAudioSessionMediaServicesWereLostNotification =
    "AVAudioSessionMediaServicesWereLostNotification";
inline constexpr const char* kAudioSessionMediaServicesWereResetNotification =
    "AVAudioSessionMediaServicesWereResetNotification";
inline constexpr const char* kAudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";
inline constexpr const char* kAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";
inline constexpr const char* kAudioSessionErrorDomain = "NSOSStatusErrorDomain";

enum class AudioSessionInterruptionType : long { Ended = 0, Began = 1 };
enum class AudioSessionRouteChangeReason : long {
    Unknown = 0,
    NewDeviceAvailable = 1,
    OldDeviceUnavailable = 2,
    CategoryChange = 3,
    Override = 4,
    WakeFromSleep = 6,
    NoSuitableRouteForCategory = 7,
    RouteConfigurationChange = 8,
};

class AudioSession : public Object, public std::enable_shared_from_this<AudioSession> {
public:
    /// The calls a test can make fail.
    enum class Call { setCategory, setMode, setActive };

    static std::shared_ptr<AudioSession> sharedInstance();
    /// A fresh shared session (for tests): solo ambient, default mode,
    /// inactive, no other audio, no failures.
    static void resetForTesting();

    /// Each returns false and fills `error` (when given) while the call is made to fail.
    bool setCategory(const std::string& category, ErrorPtr* error = nullptr);
    bool setMode(const std::string& mode, ErrorPtr* error = nullptr);
    bool setActive(bool active, ErrorPtr* error = nullptr);

    std::string category() const;
    std::string mode() const;
    bool isActive() const;
    bool isOtherAudioPlaying() const;

    // For tests.
    void setOtherAudioPlaying(bool playing);
    /// Every later call of that kind fails with `error`; null makes it succeed again.
    void failCall(Call call, ErrorPtr error);
    /// The calls made so far, as "setCategory AVAudioSessionCategoryPlayback",
    /// "setMode ...", "setActive YES"/"setActive NO" (failed ones end in " failed").
    std::vector<std::string> calls() const;
    void clearCalls();
    void postInterruption(AudioSessionInterruptionType type);
    /// Any integer, so that unknown values can be posted too.
    void postInterruptionType(long type);
    void postRouteChange(long reason);
    void postMediaServicesWereLost();
    void postMediaServicesWereReset();

    std::string description() const override;

private:
    bool record(Call call, const std::string& text, ErrorPtr* error);

    mutable std::mutex mutex_;
    std::string category_ = kAudioSessionCategorySoloAmbient;
    std::string mode_ = kAudioSessionModeDefault;
    bool active_ = false;
    bool otherAudio_ = false;
    std::map<Call, ErrorPtr> failures_;
    std::vector<std::string> calls_;
};

using AudioSessionPtr = std::shared_ptr<AudioSession>;

}  // namespace pf
