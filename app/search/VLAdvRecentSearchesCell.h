/*
 * Declares a table cell that adds one text label to the stock cell, and the identifier it is
 * registered and dequeued under.
 */
#pragma once

// A recent search in the search screen's history ("RecentSearchesCell").

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

inline constexpr char kVLAdvRecentSearchesCellIdentifier[] = "RecentSearchesCell";

class VLAdvRecentSearchesCell : public pf::TableViewCell {
public:
    VLAdvRecentSearchesCell(pf::TableViewCellStyle style, std::string reuseIdentifier);
    std::shared_ptr<pf::Label> titleLabel;
    void layoutSubviews() override;
};
