#pragma once

// The action bar's sort sheet: the sort criteria the screen's content type
// allows, as buttons that re-sort the screen through its operation
// performer. The caller presents it. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/AlertController.h"

class VLActionBarProxyInterface;

/// One button of the sheet: its (unlocalised) title and its order criterion.
struct VLSortOption {
    std::string title;
    long criterion = 0;
};

/// The sort options of the screen that owns the bar, in button order.
std::vector<VLSortOption> sortingOptionsForProxy(const VLActionBarProxyInterface& proxy);
/// `sortingOptionsAlert:andStyle:` of the screens: none when the sender is no action-bar proxy.
std::shared_ptr<pf::AlertController> sortingOptionsAlert(const pf::ObjectPtr& sender, pf::AlertControllerStyle style);
/// "Sort by": one default button per option (its title looked up in the
/// language table), then "Cancel". Each button carries its own criterion.
std::shared_ptr<pf::AlertController> alertControllerWithSortingOptionsArray(
    const std::vector<VLSortOption>& options, const std::shared_ptr<VLActionBarProxyInterface>& proxy,
    pf::AlertControllerStyle style);
