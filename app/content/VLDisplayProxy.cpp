/*
 * Resolves, applies and stores the filter, order and list style of a content screen. The free
 * functions build a defaults key from the content type and read it back, replacing a value outside
 * the accepted range with a default for that type. Setting a content type pulls these values into
 * the fields, first order, then style and filter. Later changes pass through the overloads with
 * performUpdateCalls, which write the new value and then call the delegate, held only weakly and
 * so possibly gone. Content type 13 loads no stored settings, and its sort availability is judged
 * by the active filter.
 */
#include "app/content/VLDisplayProxy.h"

#include <algorithm>
#include <initializer_list>

#include "app/content/VLContentServices.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLContentTypes.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr unsigned long kPhoneFolder = 8;
constexpr unsigned long kRecents = 12;
constexpr unsigned long kSearch = 13;
// Upper bound for a stored filter; a higher number is treated as if nothing had been chosen.
constexpr long kHighestFilter = 67;

bool in(unsigned long code, std::initializer_list<unsigned long> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

long stored(const std::string& key) {
    return pf::UserDefaults::standardUserDefaults()->integerForKey(key);
}

// The sort direction that follows from a sorting type.
long defaultSortingTypeForFilter(unsigned long filter) {
    // Filter 32 gives 2, while filter 4 gives 1.
    return filter == 32 || filter == 34 ? 2 : 1;
}

}  // namespace

std::string listStyleKeyForContentType(unsigned long contentType) {
    return pf::format("%@-VLListStyle", stringFromContentType(contentType));
}

std::string filterKeyForContentType(unsigned long contentType) {
    return pf::format("%@-VLFilterType", stringFromContentType(contentType));
}

std::string orderCriteriaKeyForContentType(unsigned long contentType) {
    return pf::format("%@-VLCriteriaType", stringFromContentType(contentType));
}

std::string orderModeKeyForContentType(unsigned long contentType) {
    return pf::format("%@-VLOrderType", stringFromContentType(contentType));
}

long currentListStyleFOrContentType(unsigned long contentType) {
    long value = stored(listStyleKeyForContentType(contentType));
    if (value == VLListStyleThumbnails || value == VLListStyleList) return value;
    // Reached for any stored number other than 1 or 2. Type 4 then opens as a list and type 3 as
    // thumbnails.
    return in(contentType, {4, 7, 15, 17, 19, 21, 37, 38}) ? VLListStyleList : VLListStyleThumbnails;
}

unsigned long currentFilterForContentType(unsigned long contentType) {
    long value = stored(filterKeyForContentType(contentType));
    // The range check comes before the cast, so a negative number cannot turn into a huge unsigned
    // filter. With 70 stored, type 4 falls back to filter 4 and type 12 to filter 1.
    if (value >= 1 && value <= kHighestFilter) return static_cast<unsigned long>(value);
    return contentType == kRecents ? 1 : contentType;
}

long currentOrderModeForContentType(unsigned long contentType) {
    long value = stored(orderModeKeyForContentType(contentType));
    if (value == 1 || value == 2) return value;
    return in(contentType, {3, 32, 34, 36, 43, 44}) ? 2 : 1;
}

long currentOrderCriteriaForContentType(unsigned long contentType) {
    long value = stored(orderCriteriaKeyForContentType(contentType));
    // Title (1) is a valid choice too: the user's pick survives a reopening.
    if (value >= VLOrderCriteriaTitle && value <= VLOrderCriteriaCustom) return value;
    return defaultOrderCriteriaForContentType(contentType);
}

long defaultOrderCriteriaForContentType(unsigned long contentType) {
    if (in(contentType, {3, 32, 34, 43, 44})) return VLOrderCriteriaDate;
    if (contentType == 36) return VLOrderCriteriaDateTaken;
    if (contentType == 15 || contentType == 42) return VLOrderCriteriaCustom;
    // Only types 17, 19 and 21 depend on the device; the null pointer sends every other type to
    // Title before any service is asked. Type 21 needs revision "1" of its call and the other two
    // "2". Without that revision, the kind of connected device decides between Track and Title.
    const char* api = contentType == 17   ? "getArtistDetail.psp"
                      : contentType == 19 ? "getAlbumDetail.psp"
                      : contentType == 21 ? "getGenreDetail.psp"
                                          : nullptr;
    if (!api) return VLOrderCriteriaTitle;
    const char* revision = contentType == 21 ? "1" : "2";
    if (contentServices()->isRevisionOfAPI(api, revision)) return VLOrderCriteriaTrack;
    return contentConnection()->isBrisolaDevice() ? VLOrderCriteriaTrack : VLOrderCriteriaTitle;
}

VLDisplayProxy::VLDisplayProxy() {
    setupDefaults();
}

// Also drops the delegate, so a screen that resets its proxy has to register again to keep
// receiving update calls. The stored style and filter for type 0 are then read silently.
void VLDisplayProxy::setupDefaults() {
    contentType_ = 0;
    filteringContentType_ = 0;
    sortingType_ = 0;
    contentOrderMode_ = 1;
    contentOrderCriteria_ = VLOrderCriteriaTitle;
    listStyle_ = VLListStyleThumbnails;
    delegate_.reset();
    displayCount_.clear();
    displayTitle_.clear();
    previousDisplayTitle_.clear();
    loadStyleDefaults(false);
}

unsigned long VLDisplayProxy::sortType() const {
    // On type 13 the sort choices follow what is being filtered for, so changing the filter there
    // can change which orders are accepted.
    return contentType_ == kSearch ? filteringContentType_ : contentType_;
}

bool VLDisplayProxy::sortAvailable(long mode, long criterion) const {
    return isSortAvailable(mode, criterion, sortType());
}

void VLDisplayProxy::setContentType(unsigned long type) {
    contentType_ = type;
    // The filter starts equal to the type, and loadStyleDefaults then replaces it if another one
    // is stored. Type 13 skips both loads, so it keeps filter 13 and the order and style of the
    // previous type.
    filteringContentType_ = type;
    loadOrderAndCriteriaDefaults();
    loadStyleDefaults(false);
}

void VLDisplayProxy::setContentType(unsigned long type, bool performUpdateCalls) {
    setContentType(type);
    // The loads above run without update calls, so the screen is refreshed once here instead of
    // once per setting.
    if (auto d = displayProxyDelegate(); d && performUpdateCalls) d->refreshView();
}

void VLDisplayProxy::loadOrderAndCriteriaDefaults() {
    if (contentType_ == kPhoneFolder || contentType_ == kSearch) return;
    // The criterion goes first because setContentOrderMode checks a mode against the current
    // criterion. The mode is compared only afterwards, since setting the criterion may already
    // have reversed it.
    long criterion = currentOrderCriteriaForContentType(contentType_);
    if (criterion != contentOrderCriteria_) setContentOrderCriteria(criterion, false);
    long mode = currentOrderModeForContentType(contentType_);
    if (mode != contentOrderMode_) setContentOrderMode(mode, false);
}

void VLDisplayProxy::loadStyleDefaults(bool performUpdateCalls) {
    if (contentType_ == kSearch) return;
    long style = currentListStyleFOrContentType(contentType_);
    bool styleChanged = style != listStyle_;
    if (styleChanged) listStyle_ = style;
    unsigned long filter = currentFilterForContentType(contentType_);
    if (filter != filteringContentType_) {
        setFilteringContentType(filter, performUpdateCalls);
        return;
    }
    if (styleChanged && performUpdateCalls) {
        if (auto d = displayProxyDelegate()) {
            d->updateLayoutSpecificLook();
            d->reloadDisplayData();
        }
    }
}

void VLDisplayProxy::setFilteringContentType(unsigned long filter, bool performUpdateCalls) {
    filteringContentType_ = filter;
    // Null both when no calls are wanted and when the screen is gone. The strong pointer keeps the
    // screen alive through the calls below.
    auto d = performUpdateCalls ? displayProxyDelegate() : nullptr;
    if (d) d->updateIndexing();
    // This overload changes the direction in memory only; the stored order mode for the type is
    // left alone.
    setSortingType(defaultSortingTypeForFilter(filter));
    contentOrderCriteria_ = currentOrderCriteriaForContentType(contentType_);
    // Runs even without update calls, so a mere load can write. Opening type 12 with no stored
    // filter resolves to 1, which differs from 12, and 1 is then stored.
    persistFilterType();
    if (!d) return;
    d->updateTitle();
    d->refreshView();
    // Usage is reported only for a delegate that is also a view controller; without the query
    // services the active controller type is sent as 0.
    if (auto screen = std::dynamic_pointer_cast<pf::ViewController>(d)) {
        auto services = VLControllerQueryServicesProvider::required();
        sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(screen, filter,
                                                                     services ? services->activeControllerType() : 0);
    }
}

void VLDisplayProxy::setContentOrderMode(long mode, bool performUpdateCalls) {
    // A direction that the current criterion does not offer is ignored without any notice to the
    // caller.
    if (!sortAvailable(mode, contentOrderCriteria_)) return;
    setSortingType(mode == 2 ? 2 : 1, performUpdateCalls);
}

// Keeps the sorting type and the order mode in step by deriving the second from the first. Without
// performUpdateCalls nothing is stored either, which lets the loading code use it freely.
void VLDisplayProxy::setSortingType(long sortingType, bool performUpdateCalls) {
    sortingType_ = sortingType;
    contentOrderMode_ = orderModeForSortingType(sortingType);
    if (!performUpdateCalls) return;
    persistOrderMode();
    if (auto d = displayProxyDelegate()) {
        d->updateIndexing();
        d->refreshView();
    }
}

void VLDisplayProxy::setContentOrderCriteria(long criterion, bool performUpdateCalls) {
    // Availability is tested in both directions, because a criterion offered only in the opposite
    // one is still accepted and the direction is flipped further down.
    bool current = sortAvailable(contentOrderMode_, criterion);
    bool reversed = sortAvailable(reverseOrderMode(contentOrderMode_), criterion);
    // The playlist's own order is always accepted.
    bool custom = criterion == VLOrderCriteriaCustom;
    if (!custom && !current && !reversed) return;
    contentOrderCriteria_ = criterion;
    auto d = performUpdateCalls ? displayProxyDelegate() : nullptr;
    if (performUpdateCalls) {
        persistOrderCriteria();
        persistOrderMode();
        if (d) d->updateTitle();
    }
    if (!custom && !current) {
        // The flip stores the mode again and refreshes the screen through setSortingType, so
        // returning here avoids a second refresh.
        setContentOrderMode(reverseOrderMode(contentOrderMode_), performUpdateCalls);
        return;
    }
    if (d) d->refreshView();
}

void VLDisplayProxy::setupDefaultsForOrderCriteria(long criterion) {
    if (criterion == contentOrderCriteria_) {
        setContentOrderMode(reverseOrderMode(contentOrderMode_), true);
        return;
    }
    // The preferred direction is set before the criterion, so that the availability test and the
    // stored mode both use it. Going from Title to Size, for example, sets sorting type 2 first.
    // The old values are kept for a refusal, which leaves setContentOrderCriteria before anything
    // is stored.
    long previousSortingType = sortingType_, previousMode = contentOrderMode_;
    sortingType_ = preferredSortingTypeForCriteria(criterion);
    contentOrderMode_ = orderModeForSortingType(sortingType_);
    setContentOrderCriteria(criterion, true);
    // Refused: the direction stays as it was, too.
    if (contentOrderCriteria_ != criterion) {
        sortingType_ = previousSortingType;
        contentOrderMode_ = previousMode;
    }
}

long VLDisplayProxy::preferredSortingTypeForCriteria(long criterion) const {
    // The answer depends on the current state, so it has to be asked before contentOrderCriteria_
    // changes; afterwards it would just return the running sorting type.
    if (criterion == contentOrderCriteria_) return sortingType_;
    switch (criterion) {
        case VLOrderCriteriaDate:
        case VLOrderCriteriaSize:
        case VLOrderCriteriaDateTaken:
            return 2;
        default:
            return 1;
    }
}

long VLDisplayProxy::preferredOrderModeForCriteria(long criterion) const {
    return orderModeForSortingType(preferredSortingTypeForCriteria(criterion));
}

void VLDisplayProxy::setListStyle(long style) {
    listStyle_ = style;
    persistListStyleDefaults();
}

void VLDisplayProxy::setListStylePerformPersistListStyle(long style, bool persist) {
    listStyle_ = style;
    if (persist) persistListStyleDefaults();
}

void VLDisplayProxy::setListStylePerformUpdateCalls(long style, bool performUpdateCalls) {
    listStyle_ = style;
    // Stored whatever performUpdateCalls says; the flag governs only the calls to the screen.
    persistListStyleDefaults();
    if (!performUpdateCalls) return;
    if (auto d = displayProxyDelegate()) {
        d->updateLayoutSpecificLook();
        d->reloadDisplayData();
    }
}

void VLDisplayProxy::persist(const std::string& key, long value) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setInteger(value, key);
    (void)defaults->synchronize();
}

void VLDisplayProxy::persistStyleDefaults() {
    persistListStyleDefaults();
    persistFilterType();
}

void VLDisplayProxy::persistListStyleDefaults() {
    persist(listStyleKeyForContentType(contentType_), listStyle_);
}

void VLDisplayProxy::persistFilterType() {
    // The key comes from the content type, not the filter, so each type remembers one filter of
    // its own.
    persist(filterKeyForContentType(contentType_), static_cast<long>(filteringContentType_));
}

void VLDisplayProxy::persistOrderMode() {
    persist(orderModeKeyForContentType(contentType_), contentOrderMode_);
}

void VLDisplayProxy::persistOrderCriteria() {
    persist(orderCriteriaKeyForContentType(contentType_), contentOrderCriteria_);
}
