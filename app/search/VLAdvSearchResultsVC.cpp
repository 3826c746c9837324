#include "app/search/VLAdvSearchResultsVC.h"

#include "app/search/VLAdvSearchResultsCell.h"
#include "app/search/VLAdvSearchResultsDetails.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

constexpr double kAdvResultsRowHeight = 60;

std::string advResultsHitURL(const pf::Dictionary& hit) {
    const pf::Value& v = hit["url"];
    return v.isString() ? v.stringValue() : std::string();
}

}  // namespace

void VLAdvSearchResultsVC::loadView() {
    auto root = pf::View::create(pf::Screen::mainScreen()->bounds());
    setView(root);
    tableView = pf::TableView::create();
    root->addSubview(tableView);
    tableView->registerClassForCellReuseIdentifier<VLAdvSearchResultsCell>(kVLAdvSearchResultCellIdentifier);
    tableView->registerClassForCellReuseIdentifier<VLAdvSearchResultsHeaderCell>(
        kVLAdvSearchResultHeaderCellIdentifier);
}

void VLAdvSearchResultsVC::viewDidLoad() {
    VLAdvSearchPlayerController::viewDidLoad();
    tableView->setRowHeight(kAdvResultsRowHeight);
    tableView->setDataSource(self<pf::TableViewDataSource>());
    tableView->setDelegate(self<pf::TableViewDelegate>());
}

void VLAdvSearchResultsVC::viewWillAppear(bool animated) {
    VLAdvSearchPlayerController::viewWillAppear(animated);
    tableView->reloadData();
}

void VLAdvSearchResultsVC::viewDidLayoutSubviews() {
    tableView->setFrame(view()->bounds());
}

void VLAdvSearchResultsVC::refreshUI() {
    tableView->reloadData();
    tableView->setContentOffset(pf::Point{0, 0}, false);
}

VLAdvSearchPlayerController::Hits VLAdvSearchResultsVC::hitsOfSection(long section) const {
    Hits out;
    if (section < 0 || static_cast<std::size_t>(section) >= searchResultsItems.size()) return out;
    if (const pf::Array* items = searchResultsItems[static_cast<std::size_t>(section)]["items"].array())
        for (const pf::Value& v : *items)
            if (const pf::Dictionary* d = v.dictionary()) out.push_back(*d);
    return out;
}

long long VLAdvSearchResultsVC::typeOfSection(long section) const {
    if (section < 0 || static_cast<std::size_t>(section) >= searchResultsItems.size()) return 0;
    return searchResultsItems[static_cast<std::size_t>(section)]["type"].integerValue();
}

long VLAdvSearchResultsVC::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return static_cast<long>(searchResultsItems.size());
}

long VLAdvSearchResultsVC::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    return static_cast<long>(hitsOfSection(section).size());
}

std::shared_ptr<pf::TableViewCell> VLAdvSearchResultsVC::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VLAdvSearchResultsCell>(
        table->dequeueReusableCellWithIdentifier(kVLAdvSearchResultCellIdentifier, indexPath));
    Hits hits = hitsOfSection(indexPath.section);
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (cell && row < hits.size())
        cell->configureWithHit(typeOfSection(indexPath.section), hits[row],
                               searchProxy ? searchProxy->zrvDeviceBaseURL : std::string());
    return cell;
}

std::optional<double> VLAdvSearchResultsVC::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&, long) {
    return kHeaderHeight;
}

std::shared_ptr<pf::View> VLAdvSearchResultsVC::viewForHeaderInSection(const std::shared_ptr<pf::TableView>& table,
                                                                       long section) {
    auto header = std::dynamic_pointer_cast<VLAdvSearchResultsHeaderCell>(
        table->dequeueReusableCellWithIdentifier(kVLAdvSearchResultHeaderCellIdentifier));
    if (!header) return nullptr;
    header->setSearchTypeID(typeOfSection(section));
    const pf::Dictionary& s = searchResultsItems[static_cast<std::size_t>(section)];
    header->setItemsCount(s["count"].integerValue());
    header->section = static_cast<unsigned long>(section);
    header->cellDelegate = self<VLSearchResultsCellDelegate>();
    return header;
}

void VLAdvSearchResultsVC::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                   const pf::IndexPath& indexPath) {
    Hits hits = hitsOfSection(indexPath.section);
    const std::size_t row = static_cast<std::size_t>(indexPath.row);
    if (row >= hits.size()) return;
    if (auto cell = table->cellForRowAtIndexPath(indexPath))
        selectedCellRect = cell->contentView()->convertRectToView(cell->contentView()->bounds(), view().get());
    playItem(hits[row], typeOfSection(indexPath.section), hits);
}

void VLAdvSearchResultsVC::didTapHeaderWithInfo(const pf::Dictionary& info) {
    pendingHeaderInfo_ = info;
    performSegueWithIdentifier(kVLSearchResultDetailsSegue, nullptr);
}

void VLAdvSearchResultsVC::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                           const pf::ObjectPtr& sender) {
    VLAdvSearchPlayerController::prepareForSegue(segue, sender);
    // Coming back to the search screen shows the same results.
    if (searchProxy) searchProxy->preventScreenRefresh = true;
    if (segue->identifier() != kVLSearchResultDetailsSegue || !pendingHeaderInfo_) return;
    auto details = std::dynamic_pointer_cast<VLAdvSearchResultsDetails>(segue->destinationViewController());
    if (!details) return;
    const pf::Dictionary info = *pendingHeaderInfo_;
    pendingHeaderInfo_.reset();
    details->searchProxy = searchProxy;
    details->delegate = searchDetailsDelegate;
    details->itemsCount = info[kVLSRCellItemsCountKey].integerValue();
    details->searchContentType = info[kVLSRCellSearchTypeIDKey].integerValue();
    details->searchResultsItems = hitsOfSection(static_cast<long>(info[kVLSRCellSectionKey].integerValue()));
}

void VLAdvSearchResultsVC::updateUIProgress(float progress, const std::optional<std::string>& downloadingURL) {
    VLAdvSearchPlayerController::updateUIProgress(progress, downloadingURL);
    if (progress == 0 && !downloadingURL) tableView->reloadData();
    for (const auto& visible : tableView->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<VLAdvSearchResultsCell>(visible);
        if (cell && downloadingURL && advResultsHitURL(cell->hit) == *downloadingURL)
            cell->showDownloadProgress(progress);
    }
}
