#pragma once

// A day's header on the timeline: the day as the device writes it and, when
// the day holds more items than the timeline shows, the link to all of them.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLMomentsDateSummary.h"
#include "platform/ui/CollectionReusableView.h"

namespace pf {
class Button;
class Label;
}  // namespace pf

class MomentsSectionHeaderDelegate {
public:
    virtual ~MomentsSectionHeaderDelegate() = default;
    virtual void didTapHeaderWithDateSummary(const VLMomentsDateSummaryPtr& day) = 0;
};

class VLMomentsSectionHeaderView : public pf::CollectionReusableView {
public:
    VLMomentsSectionHeaderView();

    std::shared_ptr<pf::Label> sectionTitleLabel;
    std::shared_ptr<pf::Button> showAllButton;
    std::optional<std::string> sectionDateString;
    long sectionItemsCount = 0;
    std::optional<long long> sectionCheckValue;
    std::weak_ptr<MomentsSectionHeaderDelegate> sectionHeaderDelegate;
    VLMomentsDateSummaryPtr dateSummary;

    void updateWithDateSummaryMaxItems(const VLMomentsDateSummaryPtr& day, unsigned long maxItems);
    void showAllAction();
    /// How often the link's title was set: only when it changes.
    int titleChanges = 0;
    void layoutSubviews() override;
};
