#pragma once

#include <memory>

#include "platform/store/ManagedObjectModel.h"

/// The application's object model (the compiled "Model"): every entity the
/// store keeps, declared in code. The entities are declared by the
/// subsystems that own them; a new version changes the declarations and the
/// store migrates (added, removed and renamed attributes, or a migration
/// transform where a type changes).
std::shared_ptr<pf::ManagedObjectModel> VLCreateObjectModel();

/// Declares the entities of a subsystem this library cannot name (the
/// notification centre, the transfers) into a model that is not finished.
using VLObjectModelEntityAdder = void (*)(pf::ManagedObjectModel& model);

/// Adds an adder to the list VLCreateObjectModel runs after the entities
/// declared here, in the order added; adding one that is listed changes
/// nothing. The owner adds it at launch (tests in their set-up), before the
/// first model is made. Safe from any thread.
void VLAddObjectModelEntityAdder(VLObjectModelEntityAdder adder);
/// Takes an adder off the list; one that is not listed changes nothing.
void VLRemoveObjectModelEntityAdder(VLObjectModelEntityAdder adder);
