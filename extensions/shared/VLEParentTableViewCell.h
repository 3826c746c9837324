#pragma once

// The row that leads to the parent folder of the document picker's folder screen.

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VLEParentTableViewCell : public pf::TableViewCell {
public:
    using pf::TableViewCell::TableViewCell;

    /// The class name, as the cell's reuse identifier.
    static std::string reusableIdentifier() { return "VLEParentTableViewCell"; }

    const std::string& title() const { return title_; }
    /// Also the label's text.
    void setTitle(std::string title) {
        title_ = std::move(title);
        if (titleLabel) titleLabel->setText(title_);
    }

    std::shared_ptr<pf::Label> titleLabel;

    std::string className() const override { return "VLEParentTableViewCell"; }

private:
    std::string title_;
};
