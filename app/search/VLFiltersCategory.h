#pragma once

// One metadata category of a filter type (a genre list, the years, the
// dates...), with its values in the device's order. Archived into the
// stored selection.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/search/VLFilterCategoryItem.h"
#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"

class VLFiltersCategory : public pf::Object, public pf::Coding {
public:
    static std::shared_ptr<VLFiltersCategory> create(std::string name);

    /// The row title, the category's key in the filters argument and the
    /// values request's category.
    std::string categoryName;
    std::string categoryID;
    /// None: never loaded (or not stored).
    std::optional<std::vector<VLFilterCategoryItemPtr>> items;
    /// The date category, whose values are "yyyy-MM" months.
    bool isIntervalPicker = false;

    /// The selected values, in list order.
    std::vector<VLFilterCategoryItemPtr> selectedFilers() const;
    /// `"name":["a","b"]` for the selected values, with `"` and `\` inside
    /// names escaped as JSON escapes them; none when nothing is selected.
    std::optional<std::string> selectedFiltersStringForAPICallArgs() const;

    std::string className() const override { return "VLFiltersCategory"; }
    std::string classNameForArchiver() const override { return "VLFiltersCategory"; }
    void encodeWithCoder(pf::Dictionary& coder) const override;
    /// Makes the class and its values decodable (once per process).
    static void registerForArchiving();
};

using VLFiltersCategoryPtr = std::shared_ptr<VLFiltersCategory>;
using VLFiltersCategories = std::vector<VLFiltersCategoryPtr>;
