#pragma once

// The base of every stored notification (entity "VLGenericNotification"):
// its kind, identifier type, display and action types, device, times,
// title with its parameters and the seen, complete and compulsory flags.
// Objects live in one context and are touched only on its queue; they never
// save by themselves. Their dictionary form is the subsystem's exchange
// format: templates, activity information and the adders all use it.

#include <memory>
#include <optional>
#include <string>

#include "app/notifications/VLNotificationConstants.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

class VLGenericNotification : public pf::ManagedObject {
public:
    /// A new object of this class's entity in the context (none: the main
    /// context on the main thread, else the threaded one), with its defaults;
    /// none when the model lacks the entity.
    static std::shared_ptr<VLGenericNotification> notification(const pf::ManagedObjectContextPtr& context);
    /// The same, then set up from the dictionary.
    static std::shared_ptr<VLGenericNotification> notificationWithDictionary(
        const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context);

    virtual void setupWithDictionary(const pf::Dictionary& dictionary);
    /// A new dictionary in the exchange form, after `ensureValidState`.
    pf::Dictionary toDictionary();
    virtual void setupDefaults();
    virtual void ensureValidState();
    std::string description() const override;
    std::string className() const override { return kVLGenericNotificationIdentifier; }

    long notificationType() const { return int16("notificationType"); }
    void setNotificationType(long v) { setInt16("notificationType", v); }
    long notificationIdentifierType() const { return int16("notificationIdentifierType"); }
    void setNotificationIdentifierType(long v) { setInt16("notificationIdentifierType", v); }
    long detailDisplayType() const { return int16("detailDisplayType"); }
    void setDetailDisplayType(long v) { setInt16("detailDisplayType", v); }
    long actionType() const { return int16("actionType"); }
    void setActionType(long v) { setInt16("actionType", v); }
    std::optional<std::string> deviceID() const { return string("deviceID"); }
    void setDeviceID(const std::optional<std::string>& v) { setString("deviceID", v); }
    std::optional<pf::Date> creationTime() const { return date("creationTime"); }
    void setCreationTime(const std::optional<pf::Date>& v) { setDate("creationTime", v); }
    std::optional<pf::Date> completionTime() const { return date("completionTime"); }
    void setCompletionTime(const std::optional<pf::Date>& v) { setDate("completionTime", v); }
    std::optional<std::string> title() const { return string("title"); }
    void setTitle(const std::optional<std::string>& v) { setString("title", v); }
    std::optional<std::string> titleParameters() const { return string("titleParameters"); }
    void setTitleParameters(const std::optional<std::string>& v) { setString("titleParameters", v); }
    bool seen() const { return flag("seen"); }
    void setSeen(bool v) { setFlag("seen", v); }
    bool complete() const { return flag("complete"); }
    void setComplete(bool v) { setFlag("complete", v); }
    bool compulsory() const { return flag("compulsory"); }
    void setCompulsory(bool v) { setFlag("compulsory", v); }

    /// The title parameters; none when none are stored.
    std::optional<pf::Array> titleParametersArray() const;
    /// Stores the entries joined with "#$#"; no or no entries store none.
    void setupTitleParametersArray(const std::optional<pf::Array>& parameters);
    /// The title localised, its placeholders filled from the parameters.
    std::string localizedTitle() const;

    /// The largest value an integer column holds.
    static constexpr long long kInt16Max = 32767;
    static constexpr long long kInt16Min = -32768;

protected:
    /// A new object of the entity with its defaults, made on the context's
    /// queue (at once when the caller is on it).
    template <class T>
    static std::shared_ptr<T> insertInto(const pf::ManagedObjectContextPtr& context, const char* entityName);
    /// The context given, or the application delegate's for the calling thread.
    static pf::ManagedObjectContextPtr contextForCallingThread(const pf::ManagedObjectContextPtr& context);

    /// The dictionary form as it stands.
    virtual pf::Dictionary dictionaryRepresentation() const;

    long int16(const char* key) const;
    /// Clamped to the column's range.
    void setInt16(const char* key, long long value);
    std::optional<std::string> string(const char* key) const;
    void setString(const char* key, const std::optional<std::string>& value);
    std::optional<pf::Date> date(const char* key) const;
    void setDate(const char* key, const std::optional<pf::Date>& value);
    bool flag(const char* key) const;
    void setFlag(const char* key, bool value);
    double real(const char* key) const;
    void setReal(const char* key, double value);

    // Reading a dictionary: each leaves the attribute alone unless the value has the right class.
    void takeEnumeration(const pf::Dictionary& d, const char* key, long (*fromString)(std::string_view));
    void takeString(const pf::Dictionary& d, const char* key);
    void takeDate(const pf::Dictionary& d, const char* key);
    void takeFlag(const pf::Dictionary& d, const char* key);
};

using VLGenericNotificationPtr = std::shared_ptr<VLGenericNotification>;

template <class T>
std::shared_ptr<T> VLGenericNotification::insertInto(const pf::ManagedObjectContextPtr& given, const char* entityName) {
    pf::ManagedObjectContextPtr context = contextForCallingThread(given);
    if (!context) return nullptr;
    std::shared_ptr<T> object;
    context->performBlockAndWait([&] {
        object = context->insertNewObject<T>(entityName);
        if (object) object->setupDefaults();
    });
    return object;
}
