// The network manager's calls whose work lives with the transfers (a floor
// above): they go through the hooks the transfers install.

#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLTransferHooks.h"

void VLNetManager::downloadFileFromURL(const std::string& url) {
    if (auto hooks = VLTransferHooksProvider::current()) hooks->downloadFileFromURL(url);
}
