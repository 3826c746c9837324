/*
 * Passes the first granted URL to the host's handler; later grants are ignored.
 */
#include "platform/ui/DocumentPickerExtensionViewController.h"

namespace pf {

void DocumentPickerExtensionViewController::dismissGrantingAccessToURL(const URLPtr& url) {
    if (dismissed_) return;
    dismissed_ = true;
    if (grant_) grant_(url);
}

}  // namespace pf
