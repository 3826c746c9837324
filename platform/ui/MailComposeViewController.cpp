/*
 * Shows a message as text and reports once how the user finished with it. The setters change the
 * composer's message and rebuild the form's lines, while the form's bar buttons call back into the
 * composer. The composer owns the form, and the form points back weakly, so the two don't keep
 * each other alive. Whether mail can be sent, the error Send gives and the list of sent messages
 * are shared by all composers. Send, Save Draft and Cancel all end in finish(), which lets only
 * the first of them through.
 */
#include "platform/ui/MailComposeViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/SheetView.h"

namespace pf {

namespace internal {

/// The composer's one screen: the message as text, Cancel and Send in the bar.
class MailComposeForm final : public ViewController {
public:
    // Must be set before the view loads: lines() gives nothing without it, and viewDidLoad copies
    // it into the button actions.
    std::weak_ptr<MailComposeViewController> composer;

    void loadView() override {
        Size s = Screen::mainScreen()->bounds().size;
        setView(makeSheetView(Rect(0, 0, s.width, s.height), lines(), {}));
    }
    void viewDidLoad() override {
        auto weak = composer;
        navigationItem()->setLeftBarButtonItem(
            BarButtonItem::withTitle(MailComposeViewController::kCancelTitle, BarButtonItemStyle::Plain, [weak] {
                if (auto c = weak.lock()) c->userCancel();
            }));
        navigationItem()->setRightBarButtonItem(
            BarButtonItem::withTitle(MailComposeViewController::kSendTitle, BarButtonItemStyle::Done, [weak] {
                if (auto c = weak.lock()) c->userSend();
            }));
    }
    // Does nothing before the view is loaded, since loadView reads the message then. Later it
    // builds a new sheet of the same frame and moves its subviews into the existing view, so the
    // view itself stays the same object.
    void refresh() {
        auto view = viewIfLoaded();
        if (!view) return;
        auto fresh = makeSheetView(view->frame(), lines(), {});
        // Both loops walk a copy, because removing or moving a subview changes the list being
        // read.
        for (auto& s : std::vector<std::shared_ptr<View>>(view->subviews())) s->removeFromSuperview();
        for (auto& s : std::vector<std::shared_ptr<View>>(fresh->subviews())) view->addSubview(s);
    }

private:
    std::vector<std::string> lines() const {
        auto c = composer.lock();
        if (!c) return {};
        auto& m = c->message();
        // Joins addresses with a comma and a space: "a" and "b" give "a, b", and an empty list
        // gives an empty string.
        auto join = [](const std::vector<std::string>& list) {
            std::string s;
            for (auto& a : list) s += (s.empty() ? "" : ", ") + a;
            return s;
        };
        std::vector<std::string> out{"To: " + join(m.toRecipients)};
        // The Cc line appears only when there are recipients; To and Subject are listed even when
        // empty. Bcc recipients stay in the message but get no line.
        if (!m.ccRecipients.empty()) out.push_back("Cc: " + join(m.ccRecipients));
        out.push_back("Subject: " + m.subject);
        out.push_back(m.body);
        for (auto& a : m.attachments) out.push_back("Attachment: " + a.fileName);
        return out;
    }
};

}  // namespace internal

namespace {

struct MailTestState {
    bool canSend = true;
    ErrorPtr sendError;
    std::vector<MailComposeViewController::Message> sent;
};

// One state for the whole process, made on first use.
MailTestState& mailState() {
    static MailTestState s;
    return s;
}

}  // namespace

MailComposeViewController::MailComposeViewController()
    : NavigationController(std::make_shared<internal::MailComposeForm>()) {
    // The form is the root controller just handed to the base class, so form_ and the navigation
    // stack hold the same object.
    form_ = std::dynamic_pointer_cast<internal::MailComposeForm>(viewControllers().front());
}

MailComposeViewController::~MailComposeViewController() = default;

std::shared_ptr<MailComposeViewController> MailComposeViewController::create() {
    if (!canSendMail()) {
        UIRuntime::warn("mail cannot be sent: no composer");
        return nullptr;
    }
    auto c = std::make_shared<MailComposeViewController>();
    // The constructor can't do this, as no shared pointer to the composer exists until make_shared
    // returns.
    c->linkForm(c);
    return c;
}

void MailComposeViewController::linkForm(const std::shared_ptr<MailComposeViewController>& self) {
    form_->composer = self;
}

bool MailComposeViewController::canSendMail() {
    return mailState().canSend;
}

void MailComposeViewController::loadView() {
    // The form reaches the composer it belongs to once that is a shared object.
    if (form_->composer.expired()) form_->composer = self<MailComposeViewController>();
    NavigationController::loadView();
}

void MailComposeViewController::refreshForm() {
    form_->refresh();
}

void MailComposeViewController::setSubject(std::string subject) {
    message_.subject = std::move(subject);
    refreshForm();
}

void MailComposeViewController::setToRecipients(std::vector<std::string> to) {
    message_.toRecipients = std::move(to);
    refreshForm();
}

void MailComposeViewController::setCcRecipients(std::vector<std::string> cc) {
    message_.ccRecipients = std::move(cc);
    refreshForm();
}

void MailComposeViewController::setBccRecipients(std::vector<std::string> bcc) {
    message_.bccRecipients = std::move(bcc);
    refreshForm();
}

void MailComposeViewController::setMessageBody(std::string body, bool isHTML) {
    message_.body = std::move(body);
    message_.isHTML = isHTML;
    refreshForm();
}

void MailComposeViewController::addAttachmentData(Data data, std::string mimeType, std::string fileName) {
    message_.attachments.push_back(Attachment{std::move(data), std::move(mimeType), std::move(fileName)});
    refreshForm();
}

void MailComposeViewController::setCanSendMail(bool can) {
    mailState().canSend = can;
}

void MailComposeViewController::setSendError(ErrorPtr error) {
    mailState().sendError = std::move(error);
}

const std::vector<MailComposeViewController::Message>& MailComposeViewController::sentMessages() {
    return mailState().sent;
}

void MailComposeViewController::resetForTesting() {
    // Restores the defaults: mail can be sent, no send error, and an empty sent list. References
    // from sentMessages() stay valid but then see the empty list.
    mailState() = MailTestState();
}

bool MailComposeViewController::finish(MailComposeResult result, ErrorPtr error) {
    if (finished_) return false;
    // Set before the delegate is called, so a delegate that triggers another user action from its
    // callback gets false and no second report.
    finished_ = true;
    auto me = self<MailComposeViewController>();
    if (auto d = mailComposeDelegate(); d && me) d->didFinishWithResult(me, result, error);
    return true;
}

bool MailComposeViewController::userSend() {
    // Checked here as well as in finish(), or a second Send would record the message again before
    // being refused.
    if (finished_) return false;
    // A set error ends the composer as Failed, and the message isn't added to the sent list.
    if (auto error = mailState().sendError) return finish(MailComposeResult::Failed, error);
    mailState().sent.push_back(message_);
    return finish(MailComposeResult::Sent, nullptr);
}

bool MailComposeViewController::userSaveDraft() {
    return finish(MailComposeResult::Saved, nullptr);
}

bool MailComposeViewController::userCancel() {
    return finish(MailComposeResult::Cancelled, nullptr);
}

}  // namespace pf
