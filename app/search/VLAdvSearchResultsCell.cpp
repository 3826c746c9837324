/*
 * Draws one search hit as a table row and is reused for many hits. The constructor builds the
 * subviews once, configureWithHit then fills them for a hit, and layoutSubviews places them by the
 * size of the content view. The stored hit lets the owner of the row find the cell a download
 * belongs to and pass its progress to showDownloadProgress. The tick follows the row's selection
 * state.
 */
#include "app/search/VLAdvSearchResultsCell.h"

#include <algorithm>

#include "app/http/IMXImageCache.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Image.h"

namespace {

constexpr double kAdvResultsCellInset = 10;
constexpr double kAdvResultsCellThumb = 44;
constexpr double kAdvResultsCellTick = 22;
/// Progress from here on means the download is over.
constexpr float kAdvResultsDownloadDone = 1.1f;

}  // namespace

VLAdvSearchResultsCell::VLAdvSearchResultsCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)),
      titleLabel(pf::Label::create()),
      subtitleLabel(pf::Label::create()),
      thumbImageView(pf::ImageView::create()),
      selectedImageView(pf::ImageView::create()),
      downloadProgressView(pf::ProgressView::create(pf::ProgressViewStyle::Bar)) {
    // The list's element type is spelled out because the views have different classes and a plain
    // braced list would not deduce a common pointer type.
    for (const std::shared_ptr<pf::View>& v : std::initializer_list<std::shared_ptr<pf::View>>{
             thumbImageView, titleLabel, subtitleLabel, selectedImageView, downloadProgressView})
        contentView()->addSubview(v);
    selectedImageView->setHidden(true);
    downloadProgressView->setHidden(true);
}

void VLAdvSearchResultsCell::configureWithHit(long long type, const pf::Dictionary& item, const std::string& baseURL) {
    hit = item;
    // A reused cell may still show the bar of the previous hit's download, so it is hidden and
    // emptied first.
    downloadProgressView->setHidden(true);
    downloadProgressView->setProgress(0);
    const pf::Dictionary info = VLAdvSearchProxy::cellItemInfoForContentType(type, item);
    titleLabel->setText(info["title"].stringValue());
    subtitleLabel->setText(info["subtitle"].stringValue());
    const pf::Value& thumb = item["thumbUrl"];
    // A missing or non-text thumbUrl becomes an empty key, which skips both caches and the
    // download and leaves the placeholder in place.
    const std::string key = thumb.isString() ? thumb.stringValue() : std::string();
    auto cache = IMXImageCache::sharedImageCache();
    pf::ImagePtr cached = key.empty() ? nullptr : cache->imageFromMemoryCacheForKey(key);
    // The disk is read only after the memory cache has missed.
    if (!cached && !key.empty()) cached = cache->imageFromDiskCacheForKey(key);
    if (cached) {
        thumbImageView->setImage(cached);
        return;
    }
    const bool incompatible = VLAdvSearchProxy::itemIsIncompatible(type, item);
    const std::string placeholderName = incompatible ? VLAdvSearchProxy::imageNameForIncompatibleItemOfType(type, item)
                                                     : VLAdvSearchProxy::imageNameForCompatibleItemOfType(type, item);
    pf::ImagePtr placeholder = pf::Image::imageNamed(placeholderName);
    titleLabel->setTextColor(incompatible ? unsupportedMediaHalvornRedColor() : halvornBlueColor());
    subtitleLabel->setTextColor(halvornGrayColor());
    thumbImageView->setImage(placeholder);
    pf::URLPtr base = pf::URL::URLWithString(baseURL);
    // A relative thumbUrl is resolved against the device base. Without a valid base no download
    // starts, and the placeholder stays.
    pf::URLPtr url = key.empty() || !base ? nullptr : pf::URL::URLWithString(key, base);
    if (url) setImageWithURL(thumbImageView, url->absoluteURL(), placeholder, 0);
}

void VLAdvSearchResultsCell::showDownloadProgress(float progress) {
    // A progress of 1.0 still shows a full bar; the caller has to send 1.1 or more to remove it.
    if (progress < kAdvResultsDownloadDone) {
        downloadProgressView->setHidden(false);
        downloadProgressView->setProgress(progress, true);
    } else {
        downloadProgressView->setHidden(true);
        downloadProgressView->setProgress(0);
    }
}

void VLAdvSearchResultsCell::setSelected(bool selected, bool animated) {
    pf::TableViewCell::setSelected(selected, animated);
    selectedImageView->setHidden(!selected);
}

void VLAdvSearchResultsCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect bounds = contentView()->bounds();
    // The thumbnail has an inset on both sides, so text starts at 2 * 10 + 44 = 64. In a row 320
    // wide the text gets 320 - 64 - 20 - 22 = 214 and ends at 278, ten short of the tick at 288.
    // Below a width of 106 the text width is held at 0 rather than going negative.
    const double textLeft = 2 * kAdvResultsCellInset + kAdvResultsCellThumb;
    const double textWidth =
        std::max(0.0, bounds.size.width - textLeft - 2 * kAdvResultsCellInset - kAdvResultsCellTick);
    thumbImageView->setFrame(pf::Rect(kAdvResultsCellInset, (bounds.size.height - kAdvResultsCellThumb) / 2,
                                      kAdvResultsCellThumb, kAdvResultsCellThumb));
    titleLabel->setFrame(pf::Rect(textLeft, 0, textWidth, bounds.size.height / 2));
    subtitleLabel->setFrame(pf::Rect(textLeft, bounds.size.height / 2, textWidth, bounds.size.height / 2));
    selectedImageView->setFrame(pf::Rect(bounds.size.width - kAdvResultsCellInset - kAdvResultsCellTick,
                                         (bounds.size.height - kAdvResultsCellTick) / 2, kAdvResultsCellTick,
                                         kAdvResultsCellTick));
    // The bar lies over the lowest two points of the subtitle's area, so showing or hiding it
    // moves nothing else.
    downloadProgressView->setFrame(pf::Rect(textLeft, bounds.size.height - 2, textWidth, 2));
}
