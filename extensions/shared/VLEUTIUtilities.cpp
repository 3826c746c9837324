#include "extensions/shared/VLEUTIUtilities.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/TypeDatabase.h"

namespace {

constexpr char kVLEGenericItemType[] = "public.item";

std::optional<std::string> vleDatabaseTypeForExtension(std::string_view extension) {
    return pf::TypeDatabase::shared().preferredIdentifierForTag(pf::TypeDatabase::kTagClassFilenameExtension,
                                                                extension);
}

}  // namespace

VLEUTIUtilities::VLEUTIUtilities() : VLEUTIUtilities(&vleDatabaseTypeForExtension) {}

VLEUTIUtilities::VLEUTIUtilities(TypeLookup lookup) : lookup_(std::move(lookup)) {}

std::optional<std::string> VLEUTIUtilities::UTIForFileName(std::string_view fileName) {
    const std::string extension = pf::pathExtension(fileName);
    std::unique_lock lock(mutex_);
    if (!extension.empty()) {
        if (auto it = extensionToUTI_.find(extension); it != extensionToUTI_.end()) return it->second;
    }
    // The cache is not held while the platform is asked.
    lock.unlock();
    std::optional<std::string> type = lookup_(extension);
    if (!type) return std::nullopt;
    lock.lock();
    extensionToUTI_.insert_or_assign(extension, *type);
    return type;
}

bool VLEUTIUtilities::UTITypeConformsToUTIList(std::string_view UTI, const std::vector<std::string>& list) {
    if (std::find(list.begin(), list.end(), kVLEGenericItemType) != list.end()) return true;
    const pf::TypeDatabase& database = pf::TypeDatabase::shared();
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& allowed) { return database.conformsTo(UTI, allowed); });
}

std::map<std::string, std::string> VLEUTIUtilities::extensionToUTI() const {
    std::lock_guard lock(mutex_);
    return {extensionToUTI_.begin(), extensionToUTI_.end()};
}
