#pragma once

// Values of the Cast sender kit: the media protocol's states and modes as the
// kit numbers them, its invalid ids, its error codes and the namespaces it
// speaks on itself.

namespace pf {

/// A request the kit did not send.
inline constexpr long kCastInvalidRequestID = 0;
/// No queue item (item ids are the receiver's).
inline constexpr long kCastMediaQueueInvalidItemID = 0;

enum CastMediaPlayerState : long {
    kCastMediaPlayerStateUnknown = 0,
    kCastMediaPlayerStateIdle = 1,       // "IDLE"
    kCastMediaPlayerStatePlaying = 2,    // "PLAYING"
    kCastMediaPlayerStatePaused = 3,     // "PAUSED"
    kCastMediaPlayerStateBuffering = 4,  // "BUFFERING"
};

enum CastMediaPlayerIdleReason : long {
    kCastMediaPlayerIdleReasonNone = 0,
    kCastMediaPlayerIdleReasonFinished = 1,     // "FINISHED"
    kCastMediaPlayerIdleReasonCancelled = 2,    // "CANCELLED"
    kCastMediaPlayerIdleReasonInterrupted = 3,  // "INTERRUPTED"
    kCastMediaPlayerIdleReasonError = 4,        // "ERROR"
};

enum CastMediaRepeatMode : long {
    kCastMediaRepeatModeUnchanged = 0,
    kCastMediaRepeatModeOff = 1,            // "REPEAT_OFF"
    kCastMediaRepeatModeSingle = 2,         // "REPEAT_SINGLE"
    kCastMediaRepeatModeAll = 3,            // "REPEAT_ALL"
    kCastMediaRepeatModeAllAndShuffle = 4,  // "REPEAT_ALL_AND_SHUFFLE"
};

enum CastMediaResumeState : long {
    kCastMediaResumeStateUnchanged = 0,
    kCastMediaResumeStatePlay = 1,   // "PLAYBACK_START"
    kCastMediaResumeStatePause = 2,  // "PLAYBACK_PAUSE"
};

enum CastMediaStreamType : long {
    kCastMediaStreamTypeNone = 0,      // "NONE"
    kCastMediaStreamTypeBuffered = 1,  // "BUFFERED"
    kCastMediaStreamTypeLive = 2,      // "LIVE"
};

enum CastMediaMetadataType : long {
    kCastMediaMetadataTypeGeneric = 0,
    kCastMediaMetadataTypeMovie = 1,
    kCastMediaMetadataTypeTVShow = 2,
    kCastMediaMetadataTypeMusicTrack = 3,
    kCastMediaMetadataTypePhoto = 4,
};

inline constexpr char kCastErrorDomain[] = "CastErrorDomain";
enum CastErrorCode : long {
    kCastErrorCodeNetworkError = 3,
    kCastErrorCodeTimeout = 4,
    kCastErrorCodeDeviceUnreachable = 5,
    kCastErrorCodeInvalidRequest = 8,
    kCastErrorCodeInvalidResponse = 9,
    kCastErrorCodeApplicationNotFound = 20,
    kCastErrorCodeApplicationNotRunning = 21,
    kCastErrorCodeMediaLoadFailed = 30,  // the receiver answered "LOAD_FAILED"
    kCastErrorCodeInvalidMediaPlayerState = 31,
};

// The kit's own namespaces (applications add theirs, "urn:x-cast:...").
inline constexpr char kCastMediaNamespace[] = "urn:x-cast:com.google.cast.media";
inline constexpr char kCastReceiverNamespace[] = "urn:x-cast:com.google.cast.receiver";
inline constexpr char kCastConnectionNamespace[] = "urn:x-cast:com.google.cast.tp.connection";

}  // namespace pf
