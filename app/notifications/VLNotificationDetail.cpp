/*
 * Stores one page of a flow notification as a managed object whose fields are read and written by
 * key. A page is inserted into a context and given defaults, and may then be filled from a
 * dictionary. Setters clamp numbers to the stored range, while ensureValidState replaces a type
 * that isn't recognised, both after filling and before toDictionary.
 */
#include "app/notifications/VLNotificationDetail.h"

#include <algorithm>

#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLFlowNotification.h"
#include "app/notifications/VLGenericNotification.h"
#include "app/notifications/VLNotificationUtils.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Thread.h"

namespace {
constexpr char kBelongingFlowKey[] = "belongingFlow";
}

// A null context falls back to the delegate's: the main one on the main thread, the threaded one
// elsewhere. Returns null when no context can be found or the insertion fails.
std::shared_ptr<VLNotificationDetail> VLNotificationDetail::notificationDetail(
    const pf::ManagedObjectContextPtr& given) {
    pf::ManagedObjectContextPtr context = given;
    if (!context) {
        std::shared_ptr<VLPelloranAppDelegate> delegate = VLAppDelegateProvider::current();
        if (!delegate) delegate = VLPelloranAppDelegate::sharedInstance();
        if (delegate)
            context = pf::Thread::isMainThread() ? delegate->managedObjectContext() : delegate->threadedContext();
    }
    if (!context) return nullptr;
    std::shared_ptr<VLNotificationDetail> page;
    // Insertion and defaults run in the context's own block. Waiting for it makes the capture by
    // reference sound and has page set before the return.
    context->performBlockAndWait([&] {
        page = context->insertNewObject<VLNotificationDetail>(kVLNotificationDetailIdentifier);
        if (page) page->setupDefaults();
    });
    return page;
}

// Defaults are in place before the dictionary is read, so keys it lacks keep their default values.
std::shared_ptr<VLNotificationDetail> VLNotificationDetail::notificationDetailWithDictionary(
    const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context) {
    auto page = notificationDetail(context);
    if (page) page->setupWithDictionary(dictionary);
    return page;
}

// An unset title gives nullopt, which differs from the empty string that setupDefaults stores.
std::optional<std::string> VLNotificationDetail::title() const {
    pf::Value v = valueForKey("title");
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

void VLNotificationDetail::setTitle(const std::optional<std::string>& v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), "title");
}

// Clamps instead of letting the value wrap in the 16-bit attribute: 40000 is stored as kInt16Max.
void VLNotificationDetail::setDetailType(long v) {
    setValueForKey(std::clamp<long long>(v, VLGenericNotification::kInt16Min, VLGenericNotification::kInt16Max),
                   "detailType");
}

std::optional<std::string> VLNotificationDetail::detailXib() const {
    pf::Value v = valueForKey("detailXib");
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

void VLNotificationDetail::setDetailXib(const std::optional<std::string>& v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), "detailXib");
}

// Negative places become 0, so -3 is stored as 0.
void VLNotificationDetail::setOrder(long long v) {
    setValueForKey(std::clamp<long long>(v, 0, VLGenericNotification::kInt16Max), kVLNotificationDetailOrderKey);
}

// Null when the page has no flow or the related object is of another class.
std::shared_ptr<VLFlowNotification> VLNotificationDetail::belongingFlow() const {
    return std::dynamic_pointer_cast<VLFlowNotification>(relatedObject(kBelongingFlowKey));
}

void VLNotificationDetail::setBelongingFlow(const std::shared_ptr<VLFlowNotification>& flow) {
    setRelatedObject(flow, kBelongingFlowKey);
}

void VLNotificationDetail::setupDefaults() {
    setDetailType(kVLNotificationDetailTypeDefault);
    setTitle(std::string());
    setDetailXib(std::nullopt);
    setOrder(0);
    ensureValidState();
}

// The setter only limits the range, so a number in range but outside the enumeration can be
// stored; it is put back to 0, the default type, here.
void VLNotificationDetail::ensureValidState() {
    if (detailTypeFromInteger(detailType()) != detailType()) setDetailType(0);
}

// Values that aren't strings are ignored and leave their field as it was, as does a blank type.
// The order is not read here and has to be set through setOrder.
void VLNotificationDetail::setupWithDictionary(const pf::Dictionary& d) {
    if (const std::string* s = d[kVLNotificationDetailTitleKey].string()) setTitle(*s);
    if (const std::string* s = d[kVLNotificationDetailTypeKey].string(); s && !isBlankNotificationString(*s))
        setDetailType(detailTypeFromString(*s));
    if (const std::string* s = d[kVLNotificationDetailXibKey].string()) setDetailXib(*s);
    ensureValidState();
}

// Not const, since it may correct the stored type first; dictionaryRepresentation reads the page
// without changing it.
pf::Dictionary VLNotificationDetail::toDictionary() {
    ensureValidState();
    return dictionaryRepresentation();
}

pf::Dictionary VLNotificationDetail::dictionaryRepresentation() const {
    pf::Dictionary d;
    if (auto text = title()) d.set(kVLNotificationDetailTitleKey, *text);
    // Detail types have no string form.
    d.set(kVLNotificationDetailTypeKey, std::string());
    // Left out when unset, so a reader finds no key instead of an empty name.
    if (auto xib = detailXib()) d.set(kVLNotificationDetailXibKey, *xib);
    return d;
}

// The stored title serves as the localisation key and is translated at each call, never written
// back.
std::optional<std::string> VLNotificationDetail::localizedTitle() const {
    std::optional<std::string> text = title();
    if (!text) return std::nullopt;
    return VLLocalizedString(*text);
}

// Uses dictionaryRepresentation, not toDictionary, so that printing a page never alters it.
std::string VLNotificationDetail::description() const {
    std::string text = className();
    text += "\n";
    for (const auto& [key, value] : dictionaryRepresentation()) text += pf::format("%@ - %@ ", key, value) + "\n";
    return text;
}
