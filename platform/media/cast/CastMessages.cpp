/*
 * Translates between the cast protocol's JSON text and the typed media, queue and status objects,
 * in both directions. Outgoing objects become dictionaries through the JSON builders, and
 * castMessageText serialises a dictionary to text. Incoming text enters at readCastMessage, which
 * picks a reader by namespace; the readers for media, queue items and status return null for a
 * value they cannot accept, and the message readers report a refused field through wellFormed.
 * Name tables shared by both directions map protocol words to numeric constants. The functions
 * keep no state between calls.
 */
#include "platform/media/cast/CastMessages.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/foundation/JSON.h"

namespace pf {

namespace cast_messages_impl {

using Names = std::array<std::pair<long, const char*>, 5>;

// Each table is padded to five pairs with null names so that all share one type. The lookups below
// test the name before using a pair, which keeps the padding's 0 from matching and a null pointer
// from being read as text.
constexpr Names kPlayerStates{{{kCastMediaPlayerStateIdle, "IDLE"},
                               {kCastMediaPlayerStatePlaying, "PLAYING"},
                               {kCastMediaPlayerStatePaused, "PAUSED"},
                               {kCastMediaPlayerStateBuffering, "BUFFERING"},
                               {0, nullptr}}};
constexpr Names kIdleReasons{{{kCastMediaPlayerIdleReasonFinished, "FINISHED"},
                              {kCastMediaPlayerIdleReasonCancelled, "CANCELLED"},
                              {kCastMediaPlayerIdleReasonInterrupted, "INTERRUPTED"},
                              {kCastMediaPlayerIdleReasonError, "ERROR"},
                              {0, nullptr}}};
constexpr Names kRepeatModes{{{kCastMediaRepeatModeOff, "REPEAT_OFF"},
                              {kCastMediaRepeatModeSingle, "REPEAT_SINGLE"},
                              {kCastMediaRepeatModeAll, "REPEAT_ALL"},
                              {kCastMediaRepeatModeAllAndShuffle, "REPEAT_ALL_AND_SHUFFLE"},
                              {0, nullptr}}};
// NONE is a stream type of its own (0), so it is named, unlike the other tables' 0.
constexpr Names kStreamTypes{{{kCastMediaStreamTypeNone, "NONE"},
                              {kCastMediaStreamTypeBuffered, "BUFFERED"},
                              {kCastMediaStreamTypeLive, "LIVE"},
                              {0, nullptr},
                              {0, nullptr}}};
constexpr Names kResumeStates{{{kCastMediaResumeStatePlay, "PLAYBACK_START"},
                               {kCastMediaResumeStatePause, "PLAYBACK_PAUSE"},
                               {0, nullptr},
                               {0, nullptr},
                               {0, nullptr}}};

std::string nameIn(const Names& names, long value) {
    for (const auto& [number, name] : names)
        if (name && number == value) return name;
    return {};
}

// 0 is the answer for an unknown word, but it is also the number of the stream type NONE, so a
// caller that must tell the two apart asks hasName first, as optionalName does.
long valueIn(const Names& names, std::string_view text) {
    for (const auto& [number, name] : names)
        if (name && text == name) return number;
    return 0;
}

bool hasName(const Names& names, std::string_view text) {
    for (const auto& [number, name] : names)
        if (name && text == name) return true;
    return false;
}

// A JSON integer that fits a long (a real with no fraction counts: some
// receivers write every number as a real).
bool integerOf(const Value& value, long& out) {
    switch (value.type()) {
        case Value::Type::Integer:
            out = static_cast<long>(value.integerValue());
            return true;
        case Value::Type::Unsigned:
            // The comparison is made as unsigned, before the cast, because a number above the
            // largest long would not keep its value once converted.
            if (value.unsignedLongLongValue() > static_cast<unsigned long long>(std::numeric_limits<long>::max()))
                return false;
            out = static_cast<long>(value.unsignedLongLongValue());
            return true;
        case Value::Type::Real: {
            const double d = value.doubleValue();
            // 12.0 is read as 12, while 12.5, infinity and NaN are refused. The bound of 9.0e15
            // lies just below 2^53 (about 9.007e15), up to which a double holds whole numbers
            // exactly.
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15) return false;
            out = static_cast<long>(d);
            return true;
        }
        default:
            return false;
    }
}

bool realOf(const Value& value, double& out) {
    // A JSON true or false is refused before the number test, so it cannot pass as 1 or 0.
    if (value.isBool() || !value.isNumber()) return false;
    const double d = value.doubleValue();
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
}

// Each reads an optional field: true when it is absent or of its type (and
// then stored), false when it is there with another type.
bool optionalLong(const Dictionary& d, std::string_view key, long& out) {
    // An absent field leaves out as the caller set it, which is how these readers get their
    // defaults: an absent itemId, say, keeps kCastMediaQueueInvalidItemID.
    const Value* v = d.find(key);
    return !v || integerOf(*v, out);
}
bool optionalReal(const Dictionary& d, std::string_view key, double& out) {
    const Value* v = d.find(key);
    return !v || realOf(*v, out);
}
bool optionalString(const Dictionary& d, std::string_view key, std::string& out) {
    const Value* v = d.find(key);
    if (!v) return true;
    if (!v->isString()) return false;
    out = *v->string();
    return true;
}
bool optionalBool(const Dictionary& d, std::string_view key, bool& out) {
    const Value* v = d.find(key);
    if (!v) return true;
    if (!v->isBool()) return false;
    out = v->boolValue();
    return true;
}
bool optionalName(const Dictionary& d, std::string_view key, const Names& names, long& out) {
    const Value* v = d.find(key);
    if (!v) return true;
    // A word outside the table is refused rather than mapped to 0, so a status whose repeatMode is
    // "REPEAT_TWICE" is not read at all.
    if (!v->isString() || !hasName(names, *v->string())) return false;
    out = valueIn(names, *v->string());
    return true;
}

// Null means that some field had the wrong shape, and readCastMediaInformation then refuses the
// media as a whole; one bad image is enough. Fields without a rule of their own are stored with
// whatever type they came in.
CastMediaMetadataPtr readMetadata(const Dictionary& d) {
    long type = kCastMediaMetadataTypeGeneric;
    if (!optionalLong(d, "metadataType", type)) return nullptr;
    auto metadata = CastMediaMetadata::create(type);
    for (const auto& [key, value] : d) {
        // The type already went into the object through create; stored as a field as well, it
        // would show up in fields().
        if (key == "metadataType") continue;
        if (key == "images") {
            const Array* images = value.array();
            if (!images) return nullptr;
            for (const Value& entry : *images) {
                const Dictionary* image = entry.dictionary();
                if (!image) return nullptr;
                CastImage read;
                const Value* url = image->find("url");
                if (!url || !url->isString()) return nullptr;
                read.url = *url->string();
                if (!optionalLong(*image, "width", read.width) || !optionalLong(*image, "height", read.height))
                    return nullptr;
                metadata->addImage(std::move(read));
            }
            continue;
        }
        // Only these two keys must hold text; an artist given as a number is kept as it is, and
        // stringForKey then returns none for it.
        if ((key == kCastMetadataKeyTitle || key == kCastMetadataKeySubtitle) && !value.isString()) return nullptr;
        metadata->setValue(value, key);
    }
    return metadata;
}

Dictionary metadataJSON(const CastMediaMetadata& metadata) {
    Dictionary d;
    d.set("metadataType", metadata.metadataType());
    for (const auto& [key, value] : metadata.fields()) d.set(key, value);
    // The key is written only when there are images, and a width or height of 0 or less is left
    // out of its entry.
    if (!metadata.images().empty()) {
        Array images;
        for (const CastImage& image : metadata.images()) {
            Dictionary entry;
            entry.set("url", image.url);
            if (image.width > 0) entry.set("width", image.width);
            if (image.height > 0) entry.set("height", image.height);
            images.emplace_back(std::move(entry));
        }
        d.set("images", std::move(images));
    }
    return d;
}

std::optional<Dictionary> parseDictionary(std::string_view payload) {
    Value parsed = JSON::JSONObjectWithString(payload);
    // The dictionary is copied out because the pointer must not be used once parsed is destroyed
    // on return. Text that parses to an array or a bare value gives nullopt.
    if (const Dictionary* d = parsed.dictionary()) return *d;
    return std::nullopt;
}

}  // namespace cast_messages_impl

namespace castmsgs = cast_messages_impl;

// This and the four functions after it return an empty string for a number that has no name.
std::string castPlayerStateName(long state) {
    return castmsgs::nameIn(castmsgs::kPlayerStates, state);
}
std::string castIdleReasonName(long reason) {
    return castmsgs::nameIn(castmsgs::kIdleReasons, reason);
}
std::string castRepeatModeName(long mode) {
    return castmsgs::nameIn(castmsgs::kRepeatModes, mode);
}
std::string castStreamTypeName(long type) {
    return castmsgs::nameIn(castmsgs::kStreamTypes, type);
}
std::string castResumeStateName(long state) {
    return castmsgs::nameIn(castmsgs::kResumeStates, state);
}
// This and the four after it return 0 for a word that is not in the table; the match is exact, so
// "playing" in lower case gives 0.
long castPlayerStateFromName(std::string_view name) {
    return castmsgs::valueIn(castmsgs::kPlayerStates, name);
}
long castIdleReasonFromName(std::string_view name) {
    return castmsgs::valueIn(castmsgs::kIdleReasons, name);
}
long castRepeatModeFromName(std::string_view name) {
    return castmsgs::valueIn(castmsgs::kRepeatModes, name);
}
long castStreamTypeFromName(std::string_view name) {
    return castmsgs::valueIn(castmsgs::kStreamTypes, name);
}
long castResumeStateFromName(std::string_view name) {
    return castmsgs::valueIn(castmsgs::kResumeStates, name);
}

// A duration of 0 or less, missing metadata and missing custom data are left out, and
// readCastMediaInformation takes an absent duration as 0. A stream type with no name is left out
// too, and would be read back as NONE. contentId and contentType are written even when empty.
Dictionary castMediaInformationJSON(const CastMediaInformation& information) {
    Dictionary d;
    d.set("contentId", information.contentID());
    const std::string streamType = castStreamTypeName(information.streamType());
    if (!streamType.empty()) d.set("streamType", streamType);
    d.set("contentType", information.contentType());
    if (information.metadata()) d.set("metadata", castmsgs::metadataJSON(*information.metadata()));
    if (information.streamDuration() > 0) d.set("duration", information.streamDuration());
    if (information.customData().hasValue()) d.set("customData", information.customData());
    return d;
}

Dictionary castQueueItemJSON(const CastQueueItem& item) {
    Dictionary d;
    // The invalid id marks an item that has no id yet, so it stays out of the message;
    // readCastQueueItem restores it from the field's absence.
    if (item.itemID() != kCastMediaQueueInvalidItemID) d.set("itemId", item.itemID());
    if (item.mediaInformation()) d.set("media", castMediaInformationJSON(*item.mediaInformation()));
    d.set("autoplay", item.autoplay());
    d.set("startTime", item.startTime());
    d.set("preloadTime", item.preloadTime());
    if (!item.activeTrackIDs().empty()) {
        Array tracks;
        for (long id : item.activeTrackIDs()) tracks.emplace_back(id);
        d.set("activeTrackIds", std::move(tracks));
    }
    if (item.customData().hasValue()) d.set("customData", item.customData());
    return d;
}

Dictionary castMediaStatusJSON(const CastMediaStatus& status) {
    Dictionary d;
    d.set("mediaSessionId", status.mediaSessionID);
    d.set("playerState", castPlayerStateName(status.playerState));
    // None here and Unchanged below have no protocol word, so the absence of the field stands for
    // them; on reading, the defaults in CastMediaStatus bring them back.
    if (status.idleReason != kCastMediaPlayerIdleReasonNone) d.set("idleReason", castIdleReasonName(status.idleReason));
    d.set("playbackRate", status.playbackRate);
    d.set("currentTime", status.streamPosition);
    if (status.mediaInformation) d.set("media", castMediaInformationJSON(*status.mediaInformation));
    d.set("volume", Dictionary{{"level", status.volume}, {"muted", status.isMuted}});
    if (status.currentItemID != kCastMediaQueueInvalidItemID) d.set("currentItemId", status.currentItemID);
    if (status.repeatMode != kCastMediaRepeatModeUnchanged) d.set("repeatMode", castRepeatModeName(status.repeatMode));
    if (!status.queueItems.empty()) {
        // Null entries are skipped, so the array can be shorter than queueItems, and empty if all
        // entries are null.
        Array items;
        for (const auto& item : status.queueItems)
            if (item) items.emplace_back(castQueueItemJSON(*item));
        d.set("items", std::move(items));
    }
    if (status.customData.hasValue()) d.set("customData", status.customData);
    return d;
}

std::string castMessageText(const Dictionary& message) {
    // Slashes stay unescaped, so addresses appear in the text as they were given. If serialising
    // yields no text the result is an empty object, which the message readers refuse for its
    // missing type.
    return JSON::stringWithJSONObject(Value(message), kJSONWritingWithoutEscapingSlashes).value_or("{}");
}

// contentId is the one required field. A checked field that is present with the wrong type gives
// null, so a caller does not get a half-read description; customData is taken with any type.
CastMediaInformationPtr readCastMediaInformation(const Value& value) {
    const Dictionary* d = value.dictionary();
    if (!d) return nullptr;
    const Value* contentID = d->find("contentId");
    if (!contentID || !contentID->isString()) return nullptr;
    long streamType = kCastMediaStreamTypeNone;
    std::string contentType;
    double duration = 0;
    if (!castmsgs::optionalName(*d, "streamType", castmsgs::kStreamTypes, streamType) ||
        !castmsgs::optionalString(*d, "contentType", contentType) || !castmsgs::optionalReal(*d, "duration", duration))
        return nullptr;
    CastMediaMetadataPtr metadata;
    if (const Value* m = d->find("metadata")) {
        const Dictionary* md = m->dictionary();
        if (!md || !(metadata = castmsgs::readMetadata(*md))) return nullptr;
    }
    Value customData;
    if (const Value* c = d->find("customData")) customData = *c;
    return CastMediaInformation::create(*contentID->string(), streamType, std::move(contentType), std::move(metadata),
                                        duration, std::move(customData));
}

CastQueueItemPtr readCastQueueItem(const Value& value) {
    const Dictionary* d = value.dictionary();
    if (!d) return nullptr;
    long itemID = kCastMediaQueueInvalidItemID;
    bool autoplay = true;
    double startTime = 0;
    double preloadTime = 0;
    if (!castmsgs::optionalLong(*d, "itemId", itemID) || !castmsgs::optionalBool(*d, "autoplay", autoplay) ||
        !castmsgs::optionalReal(*d, "startTime", startTime) || !castmsgs::optionalReal(*d, "preloadTime", preloadTime))
        return nullptr;
    CastMediaInformationPtr media;
    if (const Value* m = d->find("media"))
        if (!(media = readCastMediaInformation(*m))) return nullptr;
    std::vector<long> tracks;
    if (const Value* t = d->find("activeTrackIds")) {
        const Array* list = t->array();
        if (!list) return nullptr;
        for (const Value& entry : *list) {
            long id = 0;
            if (!castmsgs::integerOf(entry, id)) return nullptr;
            tracks.push_back(id);
        }
    }
    Value customData;
    if (const Value* c = d->find("customData")) customData = *c;
    return CastQueueItem::create(std::move(media), autoplay, startTime, preloadTime, std::move(tracks),
                                 std::move(customData), itemID);
}

CastMediaStatusPtr readCastMediaStatus(const Value& value) {
    const Dictionary* d = value.dictionary();
    if (!d) return nullptr;
    // The object starts with the defaults of CastMediaStatus and the fields are read straight into
    // it, so a report without playbackRate keeps 1, and one without volume keeps level 1 and
    // unmuted. On a failed read the half-filled object is dropped.
    auto status = std::make_shared<CastMediaStatus>();
    const Value* session = d->find("mediaSessionId");
    const Value* state = d->find("playerState");
    if (!session || !castmsgs::integerOf(*session, status->mediaSessionID)) return nullptr;
    // The conversion gives 0 for an unknown word without reporting it, so the word is checked
    // first and a state outside the table refuses the status.
    if (!state || !state->isString() || !castmsgs::hasName(castmsgs::kPlayerStates, *state->string())) return nullptr;
    status->playerState = castPlayerStateFromName(*state->string());
    if (!castmsgs::optionalName(*d, "idleReason", castmsgs::kIdleReasons, status->idleReason) ||
        !castmsgs::optionalReal(*d, "playbackRate", status->playbackRate) ||
        !castmsgs::optionalReal(*d, "currentTime", status->streamPosition) ||
        !castmsgs::optionalLong(*d, "currentItemId", status->currentItemID) ||
        !castmsgs::optionalName(*d, "repeatMode", castmsgs::kRepeatModes, status->repeatMode))
        return nullptr;
    if (const Value* m = d->find("media"))
        if (!(status->mediaInformation = readCastMediaInformation(*m))) return nullptr;
    if (const Value* v = d->find("volume")) {
        const Dictionary* volume = v->dictionary();
        if (!volume || !castmsgs::optionalReal(*volume, "level", status->volume) ||
            !castmsgs::optionalBool(*volume, "muted", status->isMuted))
            return nullptr;
    }
    if (const Value* items = d->find("items")) {
        const Array* list = items->array();
        if (!list) return nullptr;
        for (const Value& entry : *list) {
            auto item = readCastQueueItem(entry);
            // readCastQueueItem accepts an item without an id, but entries of a reported queue are
            // looked up by id, so here it is required; one entry without it refuses the whole
            // status.
            if (!item || item->itemID() == kCastMediaQueueInvalidItemID) return nullptr;
            status->queueItems.push_back(std::move(item));
        }
    }
    if (const Value* c = d->find("customData")) status->customData = *c;
    return status;
}

bool CastMediaMessage::isKnownType() const {
    return type == "MEDIA_STATUS" || type == "LOAD_FAILED" || type == "LOAD_CANCELLED" || type == "INVALID_REQUEST" ||
           type == "INVALID_PLAYER_STATE";
}

// nullopt is kept for text that is not a JSON object or has no type word. Otherwise a message is
// returned even if its other fields are bad, with wellFormed false, so the caller still learns the
// type and, if it was readable, the request id.
std::optional<CastMediaMessage> readCastMediaMessage(std::string_view payload) {
    auto d = castmsgs::parseDictionary(payload);
    if (!d) return std::nullopt;
    const Value* type = d->find("type");
    if (!type || !type->isString()) return std::nullopt;
    CastMediaMessage message;
    message.type = *type->string();
    if (!castmsgs::optionalLong(*d, "requestId", message.requestID)) {
        message.requestID = 0;
        message.wellFormed = false;
    }
    if (!castmsgs::optionalString(*d, "reason", message.reason)) message.wellFormed = false;
    if (message.type == "MEDIA_STATUS") {
        const Value* status = d->find("status");
        const Array* list = status ? status->array() : nullptr;
        if (!list) {
            message.wellFormed = false;
        } else {
            for (const Value& entry : *list) {
                auto read = readCastMediaStatus(entry);
                if (!read) {
                    message.wellFormed = false;
                    break;
                }
                message.status.push_back(std::move(read));
            }
        }
        // A failed entry ends the loop after earlier ones were stored: with a bad second entry of
        // three, one status is in the list and is removed here. A bad requestId or reason clears
        // the list too. For this type, an empty list with wellFormed still true therefore means
        // that the receiver sent an empty array.
        if (!message.wellFormed) message.status.clear();
    }
    return message;
}

std::optional<CastReceiverMessage> readCastReceiverMessage(std::string_view payload) {
    auto d = castmsgs::parseDictionary(payload);
    if (!d) return std::nullopt;
    const Value* type = d->find("type");
    if (!type || !type->isString()) return std::nullopt;
    CastReceiverMessage message;
    message.type = *type->string();
    if (!castmsgs::optionalLong(*d, "requestId", message.requestID)) {
        message.requestID = 0;
        message.wellFormed = false;
    }
    if (!castmsgs::optionalString(*d, "reason", message.reason)) message.wellFormed = false;
    // Other types end here with their type, request id and reason; a status field in them is not
    // looked at.
    if (message.type != "RECEIVER_STATUS") return message;
    const Value* statusValue = d->find("status");
    const Dictionary* status = statusValue ? statusValue->dictionary() : nullptr;
    if (!status) {
        message.wellFormed = false;
        return message;
    }
    if (const Value* apps = status->find("applications")) {
        const Array* list = apps->array();
        if (!list) message.wellFormed = false;
        // The test on wellFormed also skips the applications when requestId or reason was already
        // refused, as they would be cleared at the end anyway.
        for (std::size_t i = 0; list && i < list->size() && message.wellFormed; ++i) {
            const Dictionary* app = (*list)[i].dictionary();
            CastApplicationEntry entry;
            const Value* appID = app ? app->find("appId") : nullptr;
            const Value* sessionID = app ? app->find("sessionId") : nullptr;
            // An entry that is not an object leaves appID null, which settles the condition before
            // app is dereferenced for displayName.
            if (!appID || !appID->isString() || !sessionID || !sessionID->isString() ||
                !castmsgs::optionalString(*app, "displayName", entry.displayName)) {
                message.wellFormed = false;
                break;
            }
            entry.applicationID = *appID->string();
            entry.sessionID = *sessionID->string();
            // Namespaces are read leniently: a value that is not an array, or an entry without a
            // text name, is passed over and the message stays well formed.
            if (const Value* spaces = app->find("namespaces")) {
                const Array* names = spaces->array();
                for (std::size_t n = 0; names && n < names->size(); ++n) {
                    const Dictionary* space = (*names)[n].dictionary();
                    const Value* name = space ? space->find("name") : nullptr;
                    if (name && name->isString()) entry.namespaces.push_back(*name->string());
                }
            }
            message.applications.push_back(std::move(entry));
        }
    }
    if (const Value* v = status->find("volume")) {
        const Dictionary* volume = v->dictionary();
        double level = 0;
        bool muted = false;
        // Presence is noted apart from the value, so that level 0 differs from no level: a volume
        // holding just muted true sets muted and leaves volumeLevel empty.
        const bool hasLevel = volume && volume->find("level");
        const bool hasMuted = volume && volume->find("muted");
        if (!volume || !castmsgs::optionalReal(*volume, "level", level) ||
            !castmsgs::optionalBool(*volume, "muted", muted)) {
            message.wellFormed = false;
        } else {
            if (hasLevel) message.volumeLevel = level;
            if (hasMuted) message.muted = muted;
        }
    }
    // A status is delivered whole or not at all: two good applications followed by a bad volume
    // are dropped together with it.
    if (!message.wellFormed) {
        message.applications.clear();
        message.volumeLevel.reset();
        message.muted.reset();
    }
    return message;
}

// kind tells which member was filled. Unreadable covers only payloads without a JSON object and a
// type word; a message with bad fields still arrives as Media or Receiver, so its wellFormed has
// to be checked as well. Payloads of other namespaces are passed on unparsed.
CastInboundMessage readCastMessage(std::string_view protocolNamespace, std::string_view payload) {
    CastInboundMessage inbound;
    if (protocolNamespace == kCastMediaNamespace) {
        inbound.media = readCastMediaMessage(payload);
        inbound.kind = inbound.media ? CastInboundMessage::Kind::Media : CastInboundMessage::Kind::Unreadable;
    } else if (protocolNamespace == kCastReceiverNamespace || protocolNamespace == kCastConnectionNamespace) {
        inbound.receiver = readCastReceiverMessage(payload);
        inbound.kind = inbound.receiver ? CastInboundMessage::Kind::Receiver : CastInboundMessage::Kind::Unreadable;
    } else {
        inbound.kind = CastInboundMessage::Kind::Text;
        // The payload is a view that does not own its characters, so the message takes a copy.
        inbound.text = std::string(payload);
    }
    return inbound;
}

}  // namespace pf
