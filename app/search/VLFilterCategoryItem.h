#pragma once

// One value of a metadata category as the device names it, and whether the
// user has it selected. Archived into the stored selection.

#include <memory>
#include <string>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"

class VLFilterCategoryItem : public pf::Object, public pf::Coding {
public:
    static std::shared_ptr<VLFilterCategoryItem> create(std::string name);

    /// The value exactly as the device returned it; a date reads "yyyy-MM".
    std::string itemName;
    bool selectedStatus = false;

    /// A "yyyy-MM" name as its short month name and year ("Mar 2015", the
    /// in-app language's month names); any other name as it stands.
    std::string description() const override;
    std::string className() const override { return "VLFilterCategoryItem"; }

    std::string classNameForArchiver() const override { return "VLFilterCategoryItem"; }
    void encodeWithCoder(pf::Dictionary& coder) const override;
    /// Makes the class decodable (once per process).
    static void registerForArchiving();
};

using VLFilterCategoryItemPtr = std::shared_ptr<VLFilterCategoryItem>;
