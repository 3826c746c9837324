#pragma once

// The cell of both photo-library screens (grid cell and list row) and their
// section header.

#include <memory>

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class VLMediaLibraryThumbCell : public pf::CollectionViewCell {
public:
    VLMediaLibraryThumbCell();
    const std::shared_ptr<pf::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<pf::Label>& cellTitleLabel() const { return titleLabel_; }
    /// The selection mark, shown while the cell is selected.
    const std::shared_ptr<pf::ImageView>& imageSelected() const { return selectedMark_; }
    void setSelected(bool selected) override;
    std::string className() const override { return "VLMediaLibraryThumbCell"; }

private:
    std::shared_ptr<pf::ImageView> imageView_;
    std::shared_ptr<pf::Label> titleLabel_;
    std::shared_ptr<pf::ImageView> selectedMark_;
};

class VLMediaLibraryHeaderView : public pf::CollectionReusableView {
public:
    VLMediaLibraryHeaderView();
    const std::shared_ptr<pf::Label>& titleLabel() const { return titleLabel_; }
    std::string className() const override { return "VLMediaLibraryHeaderView"; }

private:
    std::shared_ptr<pf::Label> titleLabel_;
};
