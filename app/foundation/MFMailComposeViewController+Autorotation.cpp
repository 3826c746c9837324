#include "app/foundation/MFMailComposeViewController+Autorotation.h"

std::shared_ptr<VLMailComposeViewController> VLMailComposeViewController::create() {
    if (!canSendMail()) return nullptr;
    auto composer = std::make_shared<VLMailComposeViewController>();
    composer->linkForm(composer);
    return composer;
}
