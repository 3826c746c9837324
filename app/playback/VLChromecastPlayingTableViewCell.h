#pragma once

// A row of the cast queue: the entry's thumbnail, title and subtitle, and
// the now-playing icon, whose width shows it on the current item only.

#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

namespace pf {
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace pf

class VLChromecastPlayingTableViewCell : public pf::TableViewCell {
public:
    explicit VLChromecastPlayingTableViewCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Default,
                                              std::string reuseIdentifier = {});

    const pf::Dictionary& playingMediaItem() const { return playingMediaItem_; }
    void setPlayingMediaItem(pf::Dictionary item);
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool playing);
    void updateLabels();
    void awakeFromNib() override;

    double nowPlayingIconWidth = 16;
    std::shared_ptr<pf::Label> labelTitle, labelSubtitle;
    std::shared_ptr<pf::ImageView> imageViewThumbnail, nowPlayingIcon;
    std::shared_ptr<pf::LayoutConstraint> constraintNowPlayingIconWidth;

private:
    pf::Dictionary playingMediaItem_;
    bool isPlaying_ = false;
};
