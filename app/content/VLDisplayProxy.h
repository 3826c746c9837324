#pragma once

// How one content screen shows its content: the content type it lists, the
// active filter, the sort criterion and direction and the list style. The
// choices are kept per content type in the standard user defaults, so every
// screen of a type opens as the user left it; the screen (the delegate) is
// told when to re-layout, re-index, retitle or re-read. Main thread only.

#include <memory>
#include <string>

#include "app/content/VLDataDisplayHandler.h"
#include "platform/foundation/Object.h"

/// Sort criteria.
enum VLOrderCriteria : long {
    VLOrderCriteriaTitle = 1,
    VLOrderCriteriaDate = 2,
    VLOrderCriteriaSize = 3,
    VLOrderCriteriaType = 4,
    VLOrderCriteriaTrack = 5,
    VLOrderCriteriaDateTaken = 6,
    VLOrderCriteriaCustom = 7,
};

/// List styles.
enum VLListStyle : long {
    VLListStyleThumbnails = 1,
    VLListStyleList = 2,
};

// The stored settings' keys ("<content name>-VL…"); types without a name share them.
std::string listStyleKeyForContentType(unsigned long contentType);
std::string filterKeyForContentType(unsigned long contentType);
std::string orderCriteriaKeyForContentType(unsigned long contentType);
std::string orderModeKeyForContentType(unsigned long contentType);

// The stored settings, or the type's default where nothing valid is stored.
long currentListStyleFOrContentType(unsigned long contentType);
unsigned long currentFilterForContentType(unsigned long contentType);
long currentOrderModeForContentType(unsigned long contentType);
/// Accepts every criterion 1 to 7, so a stored "Title" is kept.
long currentOrderCriteriaForContentType(unsigned long contentType);
long defaultOrderCriteriaForContentType(unsigned long contentType);

class VLDisplayProxy : public pf::Object {
public:
    VLDisplayProxy();
    static std::shared_ptr<VLDisplayProxy> create() { return std::make_shared<VLDisplayProxy>(); }

    void setupDefaults();

    unsigned long contentType() const { return contentType_; }
    /// Sets the type and its filter, then loads the type's stored settings.
    void setContentType(unsigned long type);
    void setContentType(unsigned long type, bool performUpdateCalls);

    unsigned long filteringContentType() const { return filteringContentType_; }
    /// Only stores the value.
    void setFilteringContentType(unsigned long type) { filteringContentType_ = type; }
    void setFilteringContentType(unsigned long type, bool performUpdateCalls);

    long contentOrderCriteria() const { return contentOrderCriteria_; }
    /// Only stores the value.
    void setContentOrderCriteria(long criterion) { contentOrderCriteria_ = criterion; }
    /// Applies an available criterion (in the reverse direction when only
    /// that is available); ignores one available in neither.
    void setContentOrderCriteria(long criterion, bool performUpdateCalls);

    long contentOrderMode() const { return contentOrderMode_; }
    /// Only stores the value.
    void setContentOrderMode(long mode) { contentOrderMode_ = mode; }
    void setContentOrderMode(long mode, bool performUpdateCalls);

    long sortingType() const { return sortingType_; }
    void setSortingType(long sortingType) { setSortingType(sortingType, false); }
    void setSortingType(long sortingType, bool performUpdateCalls);

    long listStyle() const { return listStyle_; }
    /// Sets and stores the style.
    void setListStyle(long style);
    /// Stored only when asked (edit mode uses the list style unstored).
    void setListStylePerformPersistListStyle(long style, bool persist);
    void setListStylePerformUpdateCalls(long style, bool performUpdateCalls);

    /// The user picked a criterion: the current one flips the direction,
    /// another starts in its preferred direction.
    void setupDefaultsForOrderCriteria(long criterion);
    void loadStyleDefaults(bool performUpdateCalls);
    void loadOrderAndCriteriaDefaults();

    void persistStyleDefaults();
    void persistListStyleDefaults();
    void persistFilterType();
    void persistOrderMode();
    void persistOrderCriteria();

    long preferredSortingTypeForCriteria(long criterion) const;
    long preferredOrderModeForCriteria(long criterion) const;

    const std::string& displayCount() const { return displayCount_; }
    void setDisplayCount(std::string v) { displayCount_ = std::move(v); }
    const std::string& displayTitle() const { return displayTitle_; }
    void setDisplayTitle(std::string v) { displayTitle_ = std::move(v); }
    const std::string& previousDisplayTitle() const { return previousDisplayTitle_; }
    void setPreviousDisplayTitle(std::string v) { previousDisplayTitle_ = std::move(v); }

    std::shared_ptr<VLDataDisplayHandler> displayProxyDelegate() const { return delegate_.lock(); }
    void setDisplayProxyDelegate(const std::shared_ptr<VLDataDisplayHandler>& d) { delegate_ = d; }

    std::string className() const override { return "VLDisplayProxy"; }

private:
    /// The type the sort availability is asked for (the filter on the search screen).
    unsigned long sortType() const;
    bool sortAvailable(long mode, long criterion) const;
    void persist(const std::string& key, long value);

    unsigned long contentType_ = 0;
    unsigned long filteringContentType_ = 0;
    long contentOrderCriteria_ = VLOrderCriteriaTitle;
    long contentOrderMode_ = 1;
    long sortingType_ = 0;
    long listStyle_ = VLListStyleThumbnails;
    std::string displayCount_;
    std::string displayTitle_;
    std::string previousDisplayTitle_;
    std::weak_ptr<VLDataDisplayHandler> delegate_;
};
