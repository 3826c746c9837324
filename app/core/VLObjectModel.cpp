#include "app/core/VLObjectModel.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "app/content/VLFavoriteItem.h"
#include "app/core/VLCacheRecords.h"
#include "app/core/VLItemModel.h"
#include "app/core/VLMomentsModel.h"

namespace {

std::mutex& entityAddersMutex() {
    static std::mutex m;
    return m;
}

std::vector<VLObjectModelEntityAdder>& entityAdders() {
    static std::vector<VLObjectModelEntityAdder> adders;
    return adders;
}

}  // namespace

void VLAddObjectModelEntityAdder(VLObjectModelEntityAdder adder) {
    if (!adder) return;
    std::lock_guard lock(entityAddersMutex());
    auto& adders = entityAdders();
    if (std::find(adders.begin(), adders.end(), adder) == adders.end()) adders.push_back(adder);
}

void VLRemoveObjectModelEntityAdder(VLObjectModelEntityAdder adder) {
    std::lock_guard lock(entityAddersMutex());
    auto& adders = entityAdders();
    adders.erase(std::remove(adders.begin(), adders.end(), adder), adders.end());
}

std::shared_ptr<pf::ManagedObjectModel> VLCreateObjectModel() {
    auto model = pf::ManagedObjectModel::create("Model");
    // Each subsystem that stores records adds its entities here.
    VLAddItemModelEntities(*model);
    VLAddCacheModelEntities(*model);
    VLAddFavoriteModelEntities(*model);
    VLAddMomentsModelEntities(*model);
    std::vector<VLObjectModelEntityAdder> adders;
    {
        std::lock_guard lock(entityAddersMutex());
        adders = entityAdders();
    }
    for (VLObjectModelEntityAdder adder : adders) adder(*model);
    return model;
}
