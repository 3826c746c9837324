/*
 * Makes a table header holding one title label, and gives the constructor and the table's users
 * the same reuse identifier.
 */
#include "extensions/share/VLESelectedFilesHeaderView.h"

VLESelectedFilesHeaderView::VLESelectedFilesHeaderView() : pf::TableViewHeaderFooterView(reuseIdentifier()) {
    sectionTitle = std::make_shared<pf::Label>(pf::Rect(16, 8, 288, 20));
    addSubview(sectionTitle);
}

const std::string& VLESelectedFilesHeaderView::reuseIdentifier() {
    static const std::string identifier = "VLESelectedFilesHeaderView";
    return identifier;
}
