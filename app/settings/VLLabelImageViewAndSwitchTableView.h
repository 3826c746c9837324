#pragma once

// The label-and-switch row with a folder icon in front of the label: one
// synced folder of the cloud-sync folder list.

#include <memory>
#include <string>

#include "app/settings/VLLabelAndSwitchTableViewCell.h"
#include "platform/ui/ImageView.h"

inline constexpr pf::Rect kFolderImageViewFrame{15, 20, 20, 20};

class VLLabelImageViewAndSwitchTableView : public VLLabelAndSwitchTableViewCell {
public:
    static constexpr char kFolderImageName[] = "ico_thumbnail_folder";
    /// Between the icon and the label, and after the switch.
    static constexpr double kLabelGap = 10;
    static constexpr double kRightMargin = 15;

    explicit VLLabelImageViewAndSwitchTableView(pf::TableViewCellStyle style = pf::TableViewCellStyle::Subtitle,
                                                std::string reuseIdentifier = {});
    static std::shared_ptr<VLLabelImageViewAndSwitchTableView> initWithStyle(pf::TableViewCellStyle style,
                                                                             const std::string& reuseIdentifier) {
        return std::make_shared<VLLabelImageViewAndSwitchTableView>(style, reuseIdentifier);
    }

    const std::shared_ptr<pf::ImageView>& folderImageView() const { return folderImageView_; }
    void setFolderImageView(std::shared_ptr<pf::ImageView> view) { folderImageView_ = std::move(view); }

    void layoutSubviews() override;

private:
    std::shared_ptr<pf::ImageView> folderImageView_;
};
