#pragma once

// Reply keys, parameter names and tokens of the device's administration
// endpoints (client mode, access-point check, settings, firmware logs), and
// the notification names of this family that no other subsystem defines.

// Client mode.
inline constexpr char kVLWSClient[] = "client";
inline constexpr char kVLWSSsid[] = "ssid";
inline constexpr char kVLWSPassword[] = "password";
inline constexpr char kVLWSHidden[] = "hidden";
inline constexpr char kVLWSEncryptionMode[] = "encryptionMode";
inline constexpr char kVLWSAutoConnect[] = "autoConnect";
inline constexpr char kVLWSPreferred[] = "preferred";
inline constexpr char kVLWSSecure[] = "secure";
inline constexpr char kVLWSSecurity[] = "security";
inline constexpr char kVLWSNetwork[] = "network";
inline constexpr char kVLWSConnect[] = "connect";
inline constexpr char kVLWSDisconnect[] = "disconnect";
/// The whole parsed reply, in the user info of some client-mode notifications.
inline constexpr char kVLWSReply[] = "reply";

// The access-point check.
inline constexpr char kVLWSAPMode[] = "ap-mode";
inline constexpr char kVLWSApState[] = "ap-state";
inline constexpr char kVLWSTransition[] = "transition";
inline constexpr char kVLWSLastOperation[] = "lastOperation";
inline constexpr char kVLWSLastResultCode[] = "lastResultCode";
inline constexpr char kVLWSCaptivePortalPresent[] = "captive-portal-present";
inline constexpr char kVLWSCaptivePortalDetection[] = "captive-portal-detection";
/// The request's user info: whether to fetch the router network's name once the check is over.
inline constexpr char kVLShouldGetNetworkNameKey[] = "kVLShouldGetNetworkNameKey";

// Service settings.
inline constexpr char kVLWSStatus[] = "status";
inline constexpr char kVLWSState[] = "state";
inline constexpr char kVLWSOngoingOperation[] = "ongoingOperation";
inline constexpr char kVLWSServices[] = "services";
inline constexpr char kVLWSSamba[] = "samba";
inline constexpr char kVLWSMiniDLNA[] = "miniDLNA";

// Database rebuild.
inline constexpr char kVLWSSuccess[] = "success";

// Firmware logging: "stat" must be exactly this.
inline constexpr char kVLStatOkKey[] = "ok";
inline constexpr char kVLWSDebugType[] = "debugType";
inline constexpr char kVLWSArchiveID[] = "archiveID";
inline constexpr char kVLWSArchiveIDParameter[] = "arch_id";
inline constexpr char kVLWSURL[] = "url";
inline constexpr char kVLWSFileSize[] = "fileSize";

inline constexpr char kVLFWLoggingGetDebugStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLFWLoggingGetDebugStatusFinishedNotification";
inline constexpr char kVLFWLoggingSetDebugStatusFinishedNotification[] =
    "com.halvorn.pelloran.kVLFWLoggingSetDebugStatusFinishedNotification";
