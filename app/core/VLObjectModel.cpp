#include "app/core/VLObjectModel.h"

#include "app/content/VLFavoriteItem.h"
#include "app/core/VLCacheRecords.h"
#include "app/core/VLItemModel.h"
#include "app/core/VLMomentsModel.h"

std::shared_ptr<pf::ManagedObjectModel> VLCreateObjectModel() {
    auto model = pf::ManagedObjectModel::create("Model");
    // Each subsystem that stores records adds its entities here.
    VLAddItemModelEntities(*model);
    VLAddCacheModelEntities(*model);
    VLAddFavoriteModelEntities(*model);
    VLAddMomentsModelEntities(*model);
    return model;
}
