#pragma once

// The header of a kind in the results summary ("SearchResultHeaderCell"):
// the kind's title, its total "(37)" and "Show all", which opens the kind's
// whole list.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

inline constexpr char kVLAdvSearchResultHeaderCellIdentifier[] = "SearchResultHeaderCell";
inline constexpr char kVLSRCellSearchTypeIDKey[] = "SRCellSearchTypeIDKey";
inline constexpr char kVLSRCellItemsCountKey[] = "SRCellItemsCountKey";
inline constexpr char kVLSRCellSectionKey[] = "SRCellSectionKey";

class VLSearchResultsCellDelegate {
public:
    virtual ~VLSearchResultsCellDelegate() = default;
    /// The header info: type, total and section.
    virtual void didTapHeaderWithInfo(const pf::Dictionary& info) = 0;
};

class VLAdvSearchResultsHeaderCell : public pf::TableViewCell {
public:
    VLAdvSearchResultsHeaderCell(pf::TableViewCellStyle style, std::string reuseIdentifier);

    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::Label> countLabel;
    std::shared_ptr<pf::Label> showAllLabel;
    std::shared_ptr<pf::ImageView> arrowImage;
    std::shared_ptr<pf::Button> actionButton;
    std::weak_ptr<VLSearchResultsCellDelegate> cellDelegate;
    unsigned long section = 0;

    long long searchTypeID() const { return searchTypeID_; }
    void setSearchTypeID(long long type);
    long long itemsCount() const { return itemsCount_; }
    void setItemsCount(long long count);
    void showAllAction();
    void layoutSubviews() override;

private:
    long long searchTypeID_ = 0;
    long long itemsCount_ = 0;
};
