/*
 * Declares a reusable cell that takes its image and name together or separately, so a picture that
 * arrives late can be put in after the name.
 */
#pragma once

// A row of the large-files picker: the thumbnail, the file name and a check
// mark shown exactly while the row is selected or highlighted.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace pf {
class Image;
class ImageView;
class Label;
}  // namespace pf

class VLAutoUploadFilePickerCell : public pf::TableViewCell {
public:
    // Serves as the constructor's default and as the identifier the picker dequeues with; the two
    // must agree for cells to be reused.
    static constexpr char kReuseIdentifier[] = "FilePickerCell";
    explicit VLAutoUploadFilePickerCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Default,
                                        std::string reuseIdentifier = kReuseIdentifier);

    const std::shared_ptr<pf::ImageView>& thumbImage() const { return thumbImage_; }
    const std::shared_ptr<pf::Label>& fileNameLabel() const { return fileNameLabel_; }
    const std::shared_ptr<pf::ImageView>& selectionImage() const { return selectionImage_; }

    void setupCellWithImageAndName(const std::shared_ptr<pf::Image>& image, const std::optional<std::string>& name);
    // A null image empties the thumbnail, as the picker does before it requests a new one.
    void setupCellWithImage(const std::shared_ptr<pf::Image>& image);
    void setupCellWithName(const std::optional<std::string>& name);

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;
    std::string className() const override { return "VLAutoUploadFilePickerCell"; }

private:
    void updateSelectionMark();

    // The views are made in the constructor and owned jointly with the content view.
    std::shared_ptr<pf::ImageView> thumbImage_;
    std::shared_ptr<pf::Label> fileNameLabel_;
    std::shared_ptr<pf::ImageView> selectionImage_;
};
