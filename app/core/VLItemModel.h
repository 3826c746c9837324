#pragma once

// The item model's entities in the application's object model: VLBaseItem
// and its kinds (one table, told apart by entity), the watched-video records
// and the file-operation records with their migration from the older text
// progress identifier.

namespace pf {
class ManagedObjectModel;
}

/// Declares the entities into a model that is not finished yet.
void VLAddItemModelEntities(pf::ManagedObjectModel& model);
