#pragma once

// The process's application delegate, which owns the object store stack.
// Launch installs it; tests install their own. Items and records reach the
// main and threaded contexts through it.

#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLServiceProvider.h"

using VLAppDelegateProvider = VLServiceProvider<VLPelloranAppDelegate>;
