#pragma once

// The download part of the network manager: its error domain and codes, and
// the keys of its requests' user info.

inline constexpr char kVLNetManagerDomain[] = "Net Manager";
/// The user-info key of an error's text.
inline constexpr char kVLRequestErrorUserInfoKey[] = "description";

inline constexpr long kVLNetManagerErrorDownloadAlreadyExistingCode = 300;
inline constexpr char kVLNetManagerErrorDownloadAlreadyExisting[] = "The same item download is already in progress";
inline constexpr long kVLNetManagerErrorDownloadFailedCode = 301;
inline constexpr char kVLNetManagerErrorDownloadFailed[] = "The item download failed";
inline constexpr long kVLNetManagerErrorRequestURLCode = 302;
inline constexpr char kVLNetManagerErrorRequestURL[] = "The requested item had URL malformating";

inline constexpr char kVLRequestUserInfoKeyUrl[] = "url";
inline constexpr char kVLRequestUserInfoKeyContentType[] = "contentType";

/// The time-out of a download through a hosted remote-access agent, in seconds.
inline constexpr double kVLNetManagerVorrelTimeout = 3600;

/// Image requests: the image is to be saved into the photo library (a number).
inline constexpr char kVLNetManImageInfoSaveToCameraKey[] = "com.halvorn.netman.kVLNetManImageInfoSaveToCameraKey";
