/*
 * Fills a non-scrolling table with the supported languages and applies the one tapped. build()
 * takes the list of codes once, and a row number is an index into that list throughout. A tap sets
 * the language and reloads the table, and the reload works out the check mark afresh, so no
 * selection is stored in the view.
 */
#include "app/toolkit/VLLanguageSelectorView.h"

#include <algorithm>

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace {
constexpr char kCellIdentifier[] = "CellLanguageSelector";
constexpr char kCheckMarkImage[] = "_checkbox_checkOnly";
}  // namespace

std::shared_ptr<VLLanguageSelectorView> VLLanguageSelectorView::initWithFrame(const pf::Rect& frame) {
    auto view = std::make_shared<VLLanguageSelectorView>(frame);
    // build() calls shared_from_this(), which needs an owning shared_ptr, so it cannot run inside
    // the constructor.
    view->build();
    return view;
}

VLLanguageSelectorView::~VLLanguageSelectorView() {
    // tableView() hands out shared ownership, so the table can outlive this view and must not keep
    // using it as delegate or data source. The pointer is null if build() never ran.
    if (tableView_) {
        tableView_->setDelegate(nullptr);
        tableView_->setDataSource(nullptr);
    }
}

void VLLanguageSelectorView::build() {
    codes_ = supportedLanguages();
    tableView_ = std::make_shared<pf::TableView>(bounds(), pf::TableViewStyle::Grouped);
    tableView_->setScrollEnabled(false);
    auto background = std::make_shared<pf::View>();
    background->setBackgroundColor(defaultScreenBackgroundColor());
    tableView_->setBackgroundView(background);
    auto me = std::static_pointer_cast<VLLanguageSelectorView>(shared_from_this());
    tableView_->setDelegate(me);
    tableView_->setDataSource(me);
    addSubview(tableView_);
}

long VLLanguageSelectorView::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return static_cast<long>(codes_.size());
}

std::shared_ptr<pf::TableViewCell> VLLanguageSelectorView::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kCellIdentifier);
    const long row = indexPath.row;
    // A row outside the list gets a cell without new content, which keeps the index below in
    // range.
    if (row < 0 || row >= static_cast<long>(codes_.size())) return cell;
    cell->textLabel()->setText(nameOfVLLanguage(languageForCode(codes_[static_cast<std::size_t>(row)])));
    const auto table = selectedLanguageTable();
    // With no selected table, or with a code that is not in the list, this is the end iterator and
    // no row is marked.
    const auto selected = table ? std::find(codes_.begin(), codes_.end(), *table) : codes_.end();
    if (selected != codes_.end() && selected - codes_.begin() == row) {
        cell->setAccessoryView(std::make_shared<pf::ImageView>(pf::Image::imageNamed(kCheckMarkImage)));
        cell->textLabel()->setTextColor(halvornBlueColor());
    } else {
        // Both branches set the accessory and the colour, because a reused cell still carries
        // those of the row it showed before.
        cell->setAccessoryView(nullptr);
        cell->textLabel()->setTextColor(defaultCellTextColor());
    }
    return cell;
}

void VLLanguageSelectorView::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                     const pf::IndexPath& indexPath) {
    // Comes before the range check, so the tapped row loses its highlight in either case.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const long row = indexPath.row;
    if (row < 0 || row >= static_cast<long>(codes_.size())) return;
    setVLLanguage(languageForCode(codes_[static_cast<std::size_t>(row)]));
    // The reload redraws the old row as well as the new one, which removes the previous check
    // mark.
    tableView->reloadData();
}

void VLLanguageSelectorView::layoutSubviews() {
    pf::View::layoutSubviews();
    if (tableView_) tableView_->setFrame(bounds());
}
