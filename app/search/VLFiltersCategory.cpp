/*
 * Turns a category's selected values into one entry of the filters argument, and carries the
 * category through keyed archiving and back. Selection lives in the shared item objects, so a flag
 * changed through a list returned here changes the category too. Encoding and decoding use the
 * same four keys, and registerForArchiving has to run before an archive that holds categories is
 * read.
 */
#include "app/search/VLFiltersCategory.h"

#include <mutex>

#include "app/search/VLFiltersConstants.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// The names go between double quotes of a JSON-like text the device reads:
// a quote or backslash inside one would end it early or swallow the next.
std::string quotedForFiltersArgument(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// A missing or non-string entry becomes an empty string, so one bad field does not reject the
// whole category.
std::string categoryTextOf(const pf::Dictionary& coder, const char* key) {
    const pf::Value& v = coder[key];
    return v.isString() ? v.stringValue() : std::string();
}

pf::ObjectPtr decodeFiltersCategory(const pf::Dictionary& coder, pf::ErrorPtr*) {
    auto category = std::make_shared<VLFiltersCategory>();
    category->categoryName = categoryTextOf(coder, kVLCategoryNameKey);
    category->categoryID = categoryTextOf(coder, kVLCategoryIDKey);
    // Without a stored array, items stays none, which keeps "never loaded" apart from a loaded but
    // empty list. Elements that are not category items are dropped.
    if (const pf::Array* values = coder[kVLCategoryItemsKey].array()) {
        std::vector<VLFilterCategoryItemPtr> items;
        items.reserve(values->size());
        for (const pf::Value& v : *values)
            if (auto item = v.objectAs<VLFilterCategoryItem>()) items.push_back(std::move(item));
        category->items = std::move(items);
    }
    category->isIntervalPicker = coder[kVLCategoryIsIntervalPickerKey].boolValue();
    return category;
}

}  // namespace

std::shared_ptr<VLFiltersCategory> VLFiltersCategory::create(std::string name) {
    auto category = std::make_shared<VLFiltersCategory>();
    category->categoryName = std::move(name);
    return category;
}

// Null entries are skipped here, which is why the callers can use each returned pointer without a
// check.
std::vector<VLFilterCategoryItemPtr> VLFiltersCategory::selectedFilers() const {
    std::vector<VLFilterCategoryItemPtr> selected;
    if (!items) return selected;
    for (const auto& item : *items)
        if (item && item->selectedStatus) selected.push_back(item);
    return selected;
}

std::optional<std::string> VLFiltersCategory::selectedFiltersStringForAPICallArgs() const {
    const std::vector<VLFilterCategoryItemPtr> selected = selectedFilers();
    if (selected.empty()) return std::nullopt;
    // With Drama and War selected in Genre, the entry becomes "Genre":["Drama","War"]; percent
    // escaping is left to the proxy, which joins the entries.
    std::string entry = quotedForFiltersArgument(categoryName) + ":[";
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (i > 0) entry += ",";
        entry += quotedForFiltersArgument(selected[i]->itemName);
    }
    entry += "]";
    return entry;
}

void VLFiltersCategory::encodeWithCoder(pf::Dictionary& coder) const {
    coder.set(kVLCategoryNameKey, categoryName);
    coder.set(kVLCategoryIDKey, categoryID);
    // The key is written only for a loaded list, so none and empty survive a round trip as
    // different states.
    if (items) {
        pf::Array values;
        values.reserve(items->size());
        for (const auto& item : *items)
            if (item) values.emplace_back(item);
        coder.set(kVLCategoryItemsKey, std::move(values));
    }
    coder.set(kVLCategoryIsIntervalPickerKey, isIntervalPicker);
}

void VLFiltersCategory::registerForArchiving() {
    VLFilterCategoryItem::registerForArchiving();
    static std::once_flag once;
    std::call_once(once, [] { pf::KeyedUnarchiver::registerClass("VLFiltersCategory", &decodeFiltersCategory); });
}
