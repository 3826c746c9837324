#pragma once

// The connection managers as the alert catalogue reads them (model name,
// service state, current device, consent), installed with the connection
// manager's other services.

#include <memory>

class VLPelloranConnectionManager;

/// Installs the catalogue's connection facts over `manager` (none: uninstalls).
void installConnectionAlertFacts(const std::shared_ptr<VLPelloranConnectionManager>& manager);
