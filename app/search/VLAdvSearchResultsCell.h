#pragma once

// A hit row of the result lists ("SearchResultCell" in the summary,
// "SearchDetailsResultCell" in the details): title, subtitle, thumbnail, a
// tick while selected and a download progress bar.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableViewCell.h"

inline constexpr char kVLAdvSearchResultCellIdentifier[] = "SearchResultCell";
inline constexpr char kVLAdvSearchDetailsResultCellIdentifier[] = "SearchDetailsResultCell";

class VLAdvSearchResultsCell : public pf::TableViewCell {
public:
    VLAdvSearchResultsCell(pf::TableViewCellStyle style, std::string reuseIdentifier);

    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::Label> subtitleLabel;
    std::shared_ptr<pf::ImageView> thumbImageView;
    std::shared_ptr<pf::ImageView> selectedImageView;
    std::shared_ptr<pf::ProgressView> downloadProgressView;
    /// The hit the row shows (its "url" matches download progress).
    pf::Dictionary hit;

    /// The row for a hit of a kind: texts, then the cached thumbnail, or the
    /// placeholder (and the title's colour by whether the app can play it)
    /// while the thumbnail loads from the device.
    void configureWithHit(long long type, const pf::Dictionary& item, const std::string& baseURL);
    /// Below 1.1 the bar shows the progress; from 1.1 on it goes.
    void showDownloadProgress(float progress);

    using pf::TableViewCell::setSelected;
    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;
};
