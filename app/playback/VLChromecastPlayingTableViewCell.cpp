/*
 * Builds the row's views in code at fixed frames and fills them from a dictionary with the keys
 * "type", "thumbnail", "title" and "subtitle". Setting the item refreshes picture and labels
 * together, while the playing mark is set separately and changes only the icon's width.
 */
#include "app/playback/VLChromecastPlayingTableViewCell.h"

#include "app/http/UIImageView+WebCache.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

VLChromecastPlayingTableViewCell::VLChromecastPlayingTableViewCell(pf::TableViewCellStyle style,
                                                                   std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    auto content = contentView();
    nowPlayingIcon = std::make_shared<pf::ImageView>(pf::Rect(4, 22, nowPlayingIconWidth, 16));
    nowPlayingIcon->setImage(pf::Image::imageNamed("now_playing"));
    constraintNowPlayingIconWidth = pf::LayoutConstraint::create(0, nowPlayingIcon);
    imageViewThumbnail = std::make_shared<pf::ImageView>(pf::Rect(24, 5, 50, 50));
    labelTitle = pf::Label::create(pf::Rect(82, 8, 220, 22));
    labelSubtitle = pf::Label::create(pf::Rect(82, 30, 220, 20));
    content->addSubview(nowPlayingIcon);
    content->addSubview(imageViewThumbnail);
    content->addSubview(labelTitle);
    content->addSubview(labelSubtitle);
    // Called by hand because the views are made here; it has to follow their creation, as it fills
    // the labels.
    awakeFromNib();
}

void VLChromecastPlayingTableViewCell::awakeFromNib() {
    pf::TableViewCell::awakeFromNib();
    updateLabels();
}

void VLChromecastPlayingTableViewCell::setPlayingMediaItem(pf::Dictionary item) {
    playingMediaItem_ = std::move(item);
    const pf::Value& type = playingMediaItem_["type"];
    // A substring test, so "video/mp4" gets the video placeholder, while "audio/mpeg" or a missing
    // type gets the music one.
    const bool video = type.isString() && type.stringValue().find("video") != std::string::npos;
    auto placeholder = pf::Image::imageNamed(video ? "default-video-sq" : "default-music-sq");
    const pf::Value& thumbnail = playingMediaItem_["thumbnail"];
    // The thumbnail may be a URL object or a non-empty string; anything else leaves the address
    // null.
    pf::URLPtr url;
    if (auto u = thumbnail.objectAs<pf::URL>())
        url = u;
    else if (thumbnail.isString() && !thumbnail.stringValue().empty())
        url = pf::URL::URLWithString(thumbnail.stringValue());
    setImageWithURL(imageViewThumbnail, url, placeholder);
    updateLabels();
}

// A missing or non-string value clears its label, so a reused row doesn't keep the text of its
// former item.
void VLChromecastPlayingTableViewCell::updateLabels() {
    const pf::Value& title = playingMediaItem_["title"];
    const pf::Value& subtitle = playingMediaItem_["subtitle"];
    if (labelTitle) labelTitle->setText(title.isString() ? title.stringValue() : "");
    if (labelSubtitle) labelSubtitle->setText(subtitle.isString() ? subtitle.stringValue() : "");
}

void VLChromecastPlayingTableViewCell::setIsPlaying(bool playing) {
    isPlaying_ = playing;
    // Taken from the stored full width and not from the icon's present one, which is 0 after a
    // call with false and couldn't be restored.
    const double width = playing ? nowPlayingIconWidth : 0;
    constraintNowPlayingIconWidth->setConstant(width);
    // The frame is changed along with the constraint, so the new width shows at once: 16 by
    // default, 0 when not playing.
    pf::Rect frame = nowPlayingIcon->frame();
    frame.size.width = width;
    nowPlayingIcon->setFrame(frame);
}
