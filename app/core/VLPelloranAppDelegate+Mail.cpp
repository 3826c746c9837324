// The feedback mail and the problem report after a low rating.
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLRedaction.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DataFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"

namespace {

/// The extra attachment is left out above this size.
constexpr unsigned long long kExtraAttachmentLimit = 1048576;

// No value means that the attributes could not be read, which differs from a size of 0: the caller
// leaves out the first and attaches the second.
std::optional<unsigned long long> fileSize(const std::string& path) {
    auto attributes = pf::FileManager::defaultManager()->attributesOfItemAtPath(path);
    if (!attributes) return std::nullopt;
    return (*attributes)[pf::kFileSize].unsignedLongLongValue();
}

}  // namespace

// Flavour 1 reads its own key, every other flavour the common one. An unset key gives an empty
// string, which goes into the mail body as it is.
std::string VLPelloranAppDelegate::supportLink() const {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    return defaults->stringForKey(applicationFlavour() == 1 ? kVLSecondBrandSupportLinkKey : kVLSupportLinkKey)
        .value_or("");
}

// The argument has no effect: the mail opens without an extra file, but still with the application
// log.
void VLPelloranAppDelegate::presentMailViewControllerWithAttachment(bool) {
    presentMailViewControllerWithAttachmentPath(std::nullopt);
}

// Builds the mail in order: close the waiting overlay, create the composer, fill in the texts,
// attach the log and then the optional file, and present it. mailShown_ is raised first and
// lowered again by didFinishWithResult or when no composer can be made.
void VLPelloranAppDelegate::presentMailViewControllerWithAttachmentPath(const std::optional<std::string>& path) {
    mailShown_ = true;
    // Closing the overlay also cancels the downloads in the shared queue and releases the overlay,
    // so this happens once per overlay.
    if (activityIndicatorView_) countdownActivityOverlayWillClose(*activityIndicatorView_);
    auto composer = pf::MailComposeViewController::create();
    if (!composer) {
        // No mail account: nothing is shown, so nothing may keep the other modals waiting.
        mailShown_ = false;
        problemReport_ = false;
        neighbours_->showCantSendEmailError();
        return;
    }
    composer->setSubject(pf::format("%@ %@", VLLocalizedString("Feedback Mail Subject"), bundleVersion()));
    composer->setMessageBody(pf::format(pf::FormatString(VLLocalizedString("Feedback Mail Body")), supportLink()),
                             false);
    composer->navigationBar()->setTintColor(pf::Color::whiteColor());
    composer->setMailComposeDelegate(shared_from_this());
    composer->setToRecipients({kReportProblemMailAddress()});

    // The device details travel inside the log attachment. If the log cannot be read, the mail
    // carries neither.
    const std::string logPath = LogFileName();
    if (auto log = pf::dataWithContentsOfFile(logPath)) {
        // The log goes to the maker: whatever slipped into it is masked again.
        std::string text(log->begin(), log->end());
        text += getDeviceAndAppDetailsForFeedback();
        // Masking comes after the details are appended, so it covers them as well as the log.
        text = VLRedactedText(text);
        composer->addAttachmentData(pf::Data(text.begin(), text.end()), kVLEmailMIMEType, kReportProblemAppLogFile);
    }
    // A missing path or file is passed over without a message; the mail opens all the same.
    if (path && pf::FileManager::defaultManager()->fileExistsAtPath(*path)) {
        const std::optional<unsigned long long> size = fileSize(*path);
        // The size is checked before the file is loaded into memory. The limit is inclusive:
        // 1048576 bytes are attached, 1048577 are not.
        if (size && *size <= kExtraAttachmentLimit)
            if (auto bytes = pf::dataWithContentsOfFile(*path))
                composer->addAttachmentData(*bytes, kVLEmailMIMEType, pf::lastPathComponent(*path));
    }
    // The search goes down the chain of presented controllers to the last one, because a
    // controller that already presents something cannot present the mail as well.
    auto presenter = currentViewController();
    while (presenter && presenter->presentedViewController()) presenter = presenter->presentedViewController();
    // Held until didFinishWithResult releases it.
    mailComposer_ = composer;
    if (presenter) presenter->presentViewController(composer, true);
}

// Collects headings and values as text, with the headings and the first two formats taken from the
// localized texts. The firmware version comes from the neighbours, the rest from the application
// and the device.
std::string VLPelloranAppDelegate::getDeviceAndAppDetailsForFeedback() const {
    std::string details;
    details += VLLocalizedString("Application Info\n");
    details += pf::format(pf::FormatString(VLLocalizedString("Application Version %@\n")), bundleVersion());
    details += VLLocalizedString("Firmware Info\n");
    details +=
        pf::format(pf::FormatString(VLLocalizedString("Firmware Version %@\n")), neighbours_->firmwareRevision());
    details += VLLocalizedString("Device Info\n");
    details += pf::format("%@ OS: %@", deviceModel(), vlSysVersion());
    return details;
}

// Starts a problem report: an overlay with a countdown and a close button covers the wait while
// the neighbours get the logs. A second call during the wait keeps the overlay but asks for the
// logs again.
void VLPelloranAppDelegate::reportAProblemAfterNegativeRate() {
    if (!activityIndicatorView_) {
        activityIndicatorView_ = VLCountdownActivityOverlayView::create();
        activityIndicatorView_->setActivityDelegate(shared_from_this());
        activityIndicatorView_->setStyle(2);
        activityIndicatorView_->setUseCountDown(true);
        activityIndicatorView_->displayCLoseButton();
        // Without a current screen the overlay is kept but not shown, and the logs are requested
        // anyway.
        if (auto screen = currentViewController())
            activityIndicatorView_->showActivityOverlayInView(screen->view(),
                                                              VLLocalizedString(kVLPleaseWaitForLogAttachement));
    }
    neighbours_->getLogs();
    // Remembered until the mail ends, where it decides whether the rating is postponed.
    problemReport_ = true;
}

// Called by presentMailViewControllerWithAttachmentPath with the held overlay, and as the
// overlay's delegate method. The reset may destroy the object behind the reference, so it comes
// last and overlay must not be used after it. An overlay other than the held one is hidden, but
// the held one stays.
void VLPelloranAppDelegate::countdownActivityOverlayWillClose(VLCountdownActivityOverlayView& overlay) {
    overlay.hideActivityOverlay();
    neighbours_->cancelAllDownloadsInSharedQueue();
    // Released: a later report shows its own overlay, and a later mail cancels no download.
    if (activityIndicatorView_.get() == &overlay) activityIndicatorView_.reset();
}

void VLPelloranAppDelegate::didFinishWithResult(const std::shared_ptr<pf::MailComposeViewController>& controller,
                                                pf::MailComposeResult result, const pf::ErrorPtr&) {
    mailShown_ = false;
    // Only Sent counts as success; any other result takes the second branch, where the neighbours
    // are told about the rating reminder.
    if (result == pf::MailComposeResult::Sent) {
        VLLogLine(1, 8, "Feedback mail sent successfully");
        // Only a mail that belongs to a problem report postpones the rating; ordinary feedback
        // leaves it alone.
        if (problemReport_) neighbours_->postponeRateApp();
    } else {
        VLLogLine(1, 8, "Error while trying to send feedback mail");
        neighbours_->shouldRemindUserToRate();
    }
    // Cleared for either outcome, and only after it was read above, so the next ordinary mail is
    // not taken for a report.
    problemReport_ = false;
    if (controller) controller->dismissViewControllerAnimated(true);
    mailComposer_.reset();
}
