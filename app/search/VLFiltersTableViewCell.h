#pragma once

// A row of the filter lists: a category with how many of its values are
// selected ("VLFilterCell"), or one value ("VLFilterContentCell", whose
// second label stays empty).

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VLFiltersTableViewCell : public pf::TableViewCell {
public:
    VLFiltersTableViewCell(pf::TableViewCellStyle style, std::string reuseIdentifier);

    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::Label> selectedFiltersLabel;

    void layoutSubviews() override;
};
