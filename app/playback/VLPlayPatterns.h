#pragma once

// The file patterns that decide what the phone's players try, and the names
// of the screens the play handlers load.

#include <string_view>

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"

inline constexpr char kVLSupportedAudioPattern[] = "^.+\\.((aac)|(aiff)|(mp3)|(wav)|(caf)|(m4a)|(m4p))$";
inline constexpr char kVLSupportedVideoPattern[] = "^.+((\\.|(=)))((mov)|(mp4)|(mpv)|(3gp)|(m4v))$";

inline constexpr char kVLChromecastStreamingStoryboard[] = "ChromecastStreamingStoryboard";
/// The download-and-play threshold without a hosted agent (30 MiB).
inline constexpr unsigned long long kVLDownloadAndPlayThreshold = 31457280ULL;

/// The failed movie over remote access: "Ok", "Download".
inline constexpr long kVLAlertTagUnsupportedMediaDownload = 1021;
/// The now-playing button of the navigation bars.
inline constexpr long kVLNowPlayingBarButtonTheme = 11;
inline constexpr char kVLNowPlayingBarButtonImage[] = "ico_playing";
/// Off once the user asked not to be told again that an outside player is missing.
inline constexpr char kUserDefaultsShowPlayerNotInstalledAlertKey[] =
    "com.halvorn.pelloran.kUserDefaultsShowPlayerNotInstalledAlertKey";
/// The outside players' store pages.
inline constexpr char kVLITunesURLGoodPlayer[] = "https://itunes.apple.com/app/goodplayer";
inline constexpr char kVLITunesURLAcePlayer[] = "https://itunes.apple.com/app/aceplayer";
inline constexpr char kVLITunesURLVLCPlayer[] = "https://itunes.apple.com/app/vlc";
inline constexpr char kVLITunesURLInfuse3Player[] = "https://itunes.apple.com/app/infuse-3";
inline constexpr char kVLPlayerInstalled[] = "opened";
inline constexpr char kVLPlayerNoInstalled[] = "not_installed";
/// What the download-and-play proxy posts about the movie it serves.
inline constexpr char kVLDownloadAndPlayMovieDownloadFinishNotification[] =
    "VLDownloadAndPlayMovieDownloadFinishNotification";
inline constexpr char kVLDownloadAndPlayMovieClosedNotification[] = "VLDownloadAndPlayMovieClosedNotification";

/// "SELF MATCHES" of the pattern against the lower-cased URL.
bool isSupportedAudioURL(std::string_view url);
bool isSupportedVideoURL(std::string_view url);
