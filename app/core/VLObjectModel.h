#pragma once

#include <memory>

#include "platform/store/ManagedObjectModel.h"

/// The application's object model (the compiled "Model"): every entity the
/// store keeps, declared in code. The entities are declared by the
/// subsystems that own them; a new version changes the declarations and the
/// store migrates (added, removed and renamed attributes, or a migration
/// transform where a type changes).
std::shared_ptr<pf::ManagedObjectModel> VLCreateObjectModel();
