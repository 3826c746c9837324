#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"

namespace pf {

class MailComposeViewController;

namespace internal {
class MailComposeForm;
}

enum class MailComposeResult : long { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

inline constexpr const char* kMailComposeErrorDomain = "MFMailComposeErrorDomain";
inline constexpr long kMailComposeErrorSaveFailed = 0;
inline constexpr long kMailComposeErrorSendFailed = 1;

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    /// The user is done; the delegate dismisses the composer.
    virtual void didFinishWithResult(const std::shared_ptr<MailComposeViewController>& controller,
                                     MailComposeResult result, const ErrorPtr& error) {
        (void)controller;
        (void)result;
        (void)error;
    }
};

/// The system's mail composer, recording what the app fills in. It exists
/// only where mail can be sent (a stand-in setting, on by default): create()
/// gives none otherwise, as the platform does. The user's Send, Save Draft
/// and Cancel tell the delegate, which must dismiss it; what Send does (sent,
/// or failed with an error) is a stand-in setting too.
class MailComposeViewController : public NavigationController {
public:
    struct Attachment {
        Data data;
        std::string mimeType;
        std::string fileName;
    };
    struct Message {
        std::string subject;
        std::vector<std::string> toRecipients;
        std::vector<std::string> ccRecipients;
        std::vector<std::string> bccRecipients;
        std::string body;
        bool isHTML = false;
        std::vector<Attachment> attachments;
    };
    static constexpr const char* kSendTitle = "Send";
    static constexpr const char* kCancelTitle = "Cancel";

    MailComposeViewController();
    ~MailComposeViewController() override;
    /// None when mail cannot be sent.
    static std::shared_ptr<MailComposeViewController> create();
    static bool canSendMail();

    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }
    void setMailComposeDelegate(const std::shared_ptr<MailComposeViewControllerDelegate>& d) { delegate_ = d; }
    void setSubject(std::string subject);
    void setToRecipients(std::vector<std::string> to);
    void setCcRecipients(std::vector<std::string> cc);
    void setBccRecipients(std::vector<std::string> bcc);
    void setMessageBody(std::string body, bool isHTML);
    void addAttachmentData(Data data, std::string mimeType, std::string fileName);
    /// What the app has filled in.
    const Message& message() const { return message_; }

    // Stand-in settings (reset by UITestDriver::reset).
    static void setCanSendMail(bool can);
    /// What Send comes to: sent (null) or failed with the error.
    static void setSendError(ErrorPtr error);
    /// Every message sent.
    static const std::vector<Message>& sentMessages();
    static void resetForTesting();

    // The user's part, for tests.
    bool userSend();
    bool userSaveDraft();
    bool userCancel();

    void loadView() override;

protected:
    /// For subclasses' factories: ties the composer's form to it, as create() does.
    void linkForm(const std::shared_ptr<MailComposeViewController>& self);

private:
    friend class internal::MailComposeForm;
    bool finish(MailComposeResult result, ErrorPtr error);
    void refreshForm();

    std::shared_ptr<internal::MailComposeForm> form_;
    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
    Message message_;
    bool finished_ = false;
};

using MailComposeViewControllerPtr = std::shared_ptr<MailComposeViewController>;

}  // namespace pf
