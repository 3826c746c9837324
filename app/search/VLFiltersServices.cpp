/*
 * Connects the filters module to the lower layers by placing two small adapters in their
 * providers. The adapters keep no state: each call goes straight to VLFiltersUtilities or to a
 * newly made proxy. Installing replaces whatever the providers held, and uninstalling sets both to
 * null.
 */
#include "app/search/VLFiltersServices.h"

#include "app/search/VLFiltersProxy.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/search/VLFiltersViewController.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "app/webservice/VLWebServiceServices.h"

namespace {

class FiltersForWebService final : public VLWebServiceFilters {
public:
    std::optional<std::string> formatedArgumentForSelectedFilters(long filterType) override {
        // A new proxy per call means the request carries the selection as last stored, not edits
        // still pending on an open screen. The null argument excludes no category.
        return VLFiltersProxy::create(filterType)->formatedArgumentForSelectedFiltersExcludingCategory(nullptr);
    }
    std::string currentLanguageID() const override { return VLFiltersUtilities::currentLanguageID(); }
    void clearAllFiltersForType(long filterType) override { VLFiltersUtilities::clearAllFiltersForType(filterType); }
    void clearAllFiltersForAllTypes() override { VLFiltersUtilities::clearAllFiltersForAllTypes(); }
};

class FiltersModuleFactory final : public VLFiltersModuleFactory {
public:
    std::shared_ptr<pf::ViewController> filtersModuleRootViewController() const override {
        return VLFiltersUtilities::filtersModuleRootViewController();
    }
};

}  // namespace

void VLInstallFiltersServices() {
    VLWebServiceFiltersProvider::setCurrent(std::make_shared<FiltersForWebService>());
    VLFiltersModuleFactoryProvider::setCurrent(std::make_shared<FiltersModuleFactory>());
}

void VLUninstallFiltersServices() {
    VLWebServiceFiltersProvider::setCurrent(nullptr);
    VLFiltersModuleFactoryProvider::setCurrent(nullptr);
}
