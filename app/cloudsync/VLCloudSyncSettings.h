#pragma once

// The cloud sync's built-in service values, kept as settings (standard user
// defaults) so that a build or a test can point them elsewhere: Google's
// OAuth 2.0 token endpoint, the two OAuth clients (one for the Tessaly
// device kind, one for every other kind) and how long the Google set-up
// overlay waits before it offers its close button. An empty or missing
// setting gives the built-in value. The client secrets are never logged.

#include <string>

inline constexpr char kVLGoogleTokenEndpointKey[] = "com.halvorn.pelloran.kUserDefaultsGoogleTokenEndpoint";
inline constexpr char kVLGoogleTessalyClientIDKey[] = "com.halvorn.pelloran.kUserDefaultsGoogleTessalyClientID";
inline constexpr char kVLGoogleTessalyClientSecretKey[] = "com.halvorn.pelloran.kUserDefaultsGoogleTessalyClientSecret";
inline constexpr char kVLGoogleObrantClientIDKey[] = "com.halvorn.pelloran.kUserDefaultsGoogleObrantClientID";
inline constexpr char kVLGoogleObrantClientSecretKey[] = "com.halvorn.pelloran.kUserDefaultsGoogleObrantClientSecret";
inline constexpr char kVLGoogleSetUpOverlayTimeoutKey[] = "com.halvorn.pelloran.kUserDefaultsGoogleSetUpOverlayTimeout";

/// Google's token endpoint.
inline constexpr char kVLDefaultGoogleTokenEndpoint[] = "https://www.googleapis.com/oauth2/v4/token";
/// The clients ship as placeholders of Google's form; the real ones come with the app's configuration.
inline constexpr char kVLDefaultGoogleClientID[] =
    "000000000000-00000000000000000000000000000000.apps.googleusercontent.com";
inline constexpr char kVLDefaultGoogleClientSecret[] = "000000000000000000000000";
/// Long enough for the device to take the token, short enough not to strand the user.
inline constexpr double kVLDefaultGoogleSetUpOverlayTimeout = 60;

/// The connected device kind whose own client is used.
inline constexpr long kVLTessalyDeviceKind = 6;

struct VLGoogleOAuthClient {
    std::string clientID;
    std::string clientSecret;
};

std::string VLGoogleTokenEndpoint();
/// The client of a device kind: Tessaly's for kind 6, the other for every other kind.
VLGoogleOAuthClient VLGoogleOAuthClientForDeviceKind(long deviceKind);
double VLGoogleSetUpOverlayTimeout();
