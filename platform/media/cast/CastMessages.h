#pragma once

// The media protocol's JSON messages: what the kit sends (LOAD, the queue
// requests), what receivers answer (media and receiver status, refusals),
// and the readers of those answers. A reader never trusts its input: a
// message that is not JSON, has no type or has a field of the wrong type is
// reported as such, never guessed at.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaStatus.h"
#include "platform/media/cast/CastQueueItem.h"

namespace pf {

// Protocol names of the kit's numbers; the empty text for 0 (not sent) or an unknown value.
std::string castPlayerStateName(long state);
std::string castIdleReasonName(long reason);
std::string castRepeatModeName(long mode);
std::string castStreamTypeName(long type);
std::string castResumeStateName(long state);
// And back; 0 for a name the protocol does not have.
long castPlayerStateFromName(std::string_view name);
long castIdleReasonFromName(std::string_view name);
long castRepeatModeFromName(std::string_view name);
long castStreamTypeFromName(std::string_view name);
long castResumeStateFromName(std::string_view name);

// ---- Writing
Dictionary castMediaInformationJSON(const CastMediaInformation& information);
/// An entry as a queue request carries it; "itemId" only when the entry has one.
Dictionary castQueueItemJSON(const CastQueueItem& item);
/// One entry of a MEDIA_STATUS "status" list.
Dictionary castMediaStatusJSON(const CastMediaStatus& status);
/// Compact JSON text of a message.
std::string castMessageText(const Dictionary& message);

// ---- Reading
/// Null unless the value is a dictionary with a text "contentId" and every
/// field it has is of the protocol's type.
CastMediaInformationPtr readCastMediaInformation(const Value& value);
/// Null unless well formed; a missing "itemId" reads as the invalid id.
CastQueueItemPtr readCastQueueItem(const Value& value);
/// Null unless well formed: a "mediaSessionId", a known "playerState", and
/// every other field of its type.
CastMediaStatusPtr readCastMediaStatus(const Value& value);

/// A message a receiver sent on the media namespace.
struct CastMediaMessage {
    std::string type;
    /// 0 for a message that answers no request (the receiver's own reports).
    long requestID = 0;
    /// False when the body is not as the protocol has it for the type.
    bool wellFormed = true;
    /// MEDIA_STATUS: one entry per media session; empty when there is none.
    std::vector<CastMediaStatusPtr> status;
    /// The refusals' "reason", when given.
    std::string reason;

    /// The types the kit acts on.
    bool isKnownType() const;
};
/// None for a payload that is not a JSON dictionary with a text "type".
std::optional<CastMediaMessage> readCastMediaMessage(std::string_view payload);

/// A receiver application as a RECEIVER_STATUS lists it.
struct CastApplicationEntry {
    std::string applicationID;
    std::string displayName;
    std::string sessionID;
    std::vector<std::string> namespaces;
};

/// A message a receiver sent on the receiver namespace.
struct CastReceiverMessage {
    std::string type;
    long requestID = 0;
    bool wellFormed = true;
    std::vector<CastApplicationEntry> applications;
    std::optional<double> volumeLevel;
    std::optional<bool> muted;
    std::string reason;
};
std::optional<CastReceiverMessage> readCastReceiverMessage(std::string_view payload);

/// What the kit makes of a message on any namespace: media and receiver
/// messages are read as above; anything else is an application's text and
/// goes to its channel as it stands.
struct CastInboundMessage {
    enum class Kind { Media, Receiver, Text, Unreadable };
    Kind kind = Kind::Unreadable;
    std::optional<CastMediaMessage> media;
    std::optional<CastReceiverMessage> receiver;
    std::string text;
};
CastInboundMessage readCastMessage(std::string_view protocolNamespace, std::string_view payload);

}  // namespace pf
