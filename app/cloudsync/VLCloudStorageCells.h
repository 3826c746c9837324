#pragma once

// The cloud storage screens' own cells: a service row (picture, name and a
// detail line under it) and the information cell at the top of both
// screens. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

namespace pf {
class Image;
class ImageView;
class Label;
}  // namespace pf

/// A cloud service row: its picture, its name and, under it, "Sign in" or the linked account.
class VLCloudStorageImageAndLabelTableViewCell : public pf::TableViewCell {
public:
    VLCloudStorageImageAndLabelTableViewCell(pf::TableViewCellStyle style, const std::string& reuseIdentifier);
    static std::shared_ptr<VLCloudStorageImageAndLabelTableViewCell> initWithStyle(pf::TableViewCellStyle style,
                                                                                   const std::string& reuseIdentifier);

    const std::shared_ptr<pf::ImageView>& thumbnailImageView() const { return thumbnailImageView_; }
    const std::shared_ptr<pf::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<pf::Label>& detailLabel() const { return detailLabel_; }

    /// Selecting paints the row blue, and it stays so until the row is configured again.
    void setSelected(bool selected, bool animated) override;

private:
    std::shared_ptr<pf::ImageView> thumbnailImageView_;
    std::shared_ptr<pf::Label> nameLabel_;
    std::shared_ptr<pf::Label> detailLabel_;
};

/// The explanation of cloud sync with the service's picture, laid out in the resource "VLCloudHeaderView".
class VLCloudStorageInformationTableViewCell : public pf::TableViewCell {
public:
    static constexpr double kRowHeight = 277;

    explicit VLCloudStorageInformationTableViewCell(const std::string& reuseIdentifier = "");

    /// The resource's cell for the cloud type, filled in, its content view transparent.
    static std::shared_ptr<VLCloudStorageInformationTableViewCell> loadFromNibForContentType(long cloudType);
    /// The cell for all cloud storage (type 3).
    static std::shared_ptr<VLCloudStorageInformationTableViewCell> loadFromNib();
    static double rowHeight() { return kRowHeight; }

    long cloudStorageContentType() const { return cloudStorageContentType_; }
    void setCloudStorageContentType(long cloudType) { cloudStorageContentType_ = cloudType; }
    const std::vector<std::shared_ptr<pf::ImageView>>& imageViews() const { return imageViews_; }
    std::shared_ptr<pf::Label> infoLabel() const { return infoLabel_.lock(); }

    /// The text and pictures for the current cloud type.
    void update();
    /// "img_logo_dropbox" for 0, "img_settings_logo_google_drive" for 1, "icon-cloud" for any other type.
    std::shared_ptr<pf::Image> imageForCurrentCloudStorageContentType() const;

    void awakeFromNib() override;

private:
    std::vector<std::shared_ptr<pf::ImageView>> imageViews_;
    std::weak_ptr<pf::Label> infoLabel_;
    long cloudStorageContentType_ = 3;
};
