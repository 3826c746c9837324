#pragma once

// The share screen's header of its list of files.

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewHeaderFooterView.h"

class VLESelectedFilesHeaderView : public pf::TableViewHeaderFooterView {
public:
    VLESelectedFilesHeaderView();
    /// The class's name, made once.
    static const std::string& reuseIdentifier();
    std::shared_ptr<pf::Label> sectionTitle;
    std::string className() const override { return "VLESelectedFilesHeaderView"; }
};
