/*
 * Shows one day above its items: an update keeps the day and fills the title, the link and the
 * copied fields from it, and a tap on the link hands that same day to the delegate. The delegate
 * is held weakly, so a tap after it has gone does nothing.
 */
#include "app/moments/VLMomentsSectionHeaderView.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

VLMomentsSectionHeaderView::VLMomentsSectionHeaderView() {
    sectionTitleLabel = pf::Label::create();
    showAllButton = std::make_shared<pf::Button>(pf::ButtonType::Custom);
    showAllButton->setTitleColor(halvornBlueColor());
    showAllButton->setTitle("");
    showAllButton->addTarget([this] { showAllAction(); }, pf::kControlEventTouchUpInside);
    addSubview(sectionTitleLabel);
    addSubview(showAllButton);
}

void VLMomentsSectionHeaderView::updateWithDateSummaryMaxItems(const VLMomentsDateSummaryPtr& day,
                                                               unsigned long maxItems) {
    dateSummary = day;
    const long count = day ? day->itemsCount() : 0;
    // The view may have shown another day before, so the link is hidden first and comes back only
    // when the day has more items than the limit: 50 items with a limit of 12 give 38 more, while
    // 12 items or no day leave it hidden.
    showAllButton->setHidden(true);
    if (static_cast<long>(maxItems) < count) {
        const std::string title = pf::format(VLLocalizedString("Show %lu more"),
                                             static_cast<unsigned long>(count - static_cast<long>(maxItems)));
        if (showAllButton->titleForState(pf::kControlStateNormal) != title) {
            showAllButton->setTitle(title);
            ++titleChanges;
        }
        showAllButton->setHidden(false);
    }
    sectionTitleLabel->setText(day ? day->dateString().value_or("") : "");
    sectionDateString = day ? day->dateString() : std::nullopt;
    sectionItemsCount = count;
    sectionCheckValue = day ? day->dateCheckValue() : std::nullopt;
}

void VLMomentsSectionHeaderView::showAllAction() {
    if (auto d = sectionHeaderDelegate.lock()) d->didTapHeaderWithDateSummary(dateSummary);
}

void VLMomentsSectionHeaderView::layoutSubviews() {
    pf::CollectionReusableView::layoutSubviews();
    const pf::Rect b = bounds();
    sectionTitleLabel->setFrame(pf::Rect{{8, 0}, {b.size.width * 0.6, b.size.height}});
    // At a width of 320 the link starts at 192 and is 120 wide, so it ends 8 points before the
    // right edge.
    showAllButton->setFrame(pf::Rect{{b.size.width * 0.6, 0}, {b.size.width * 0.4 - 8, b.size.height}});
}
