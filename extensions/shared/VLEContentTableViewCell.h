#pragma once

// A file or folder row of the share extension's folder browser (and of
// Pelloran's document-picker uploader): the screens fill its outlets.

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VLEContentTableViewCell : public pf::TableViewCell {
public:
    using pf::TableViewCell::TableViewCell;

    std::weak_ptr<pf::ImageView> thumbnailImageView;
    std::weak_ptr<pf::Label> contentNameLabel;
    std::weak_ptr<pf::Label> contentSizeLabel;
    std::weak_ptr<pf::Label> contentTypeLabel;

    std::string className() const override { return "VLEContentTableViewCell"; }
};
