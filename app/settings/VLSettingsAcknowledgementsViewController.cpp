#include "app/settings/VLSettingsAcknowledgementsViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr char kAcknowledgementsTitle[] = "Open Source Attributions";

std::vector<pf::ObjectPtr> buildAcknowledgementsView(const pf::ObjectPtr& owner) {
    const pf::Rect frame = pf::Screen::mainScreen()->bounds();
    auto root = std::make_shared<pf::View>(frame);
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    auto text = pf::TextView::create(frame);
    text->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    text->setEditable(false);
    text->setText(VLSettingsAcknowledgementsViewController::attributionText());
    root->addSubview(text);
    if (auto screen = std::dynamic_pointer_cast<VLSettingsAcknowledgementsViewController>(owner))
        screen->setTextView(text);
    return {root};
}

}  // namespace

VLSettingsAcknowledgementsViewController::VLSettingsAcknowledgementsViewController() : pf::ViewController(kNibName) {
    if (!pf::Nib::exists(kNibName))
        pf::Nib::registerNib(kNibName, pf::Screen::mainScreen()->bounds().size, buildAcknowledgementsView);
}

std::shared_ptr<VLSettingsAcknowledgementsViewController> VLSettingsAcknowledgementsViewController::initWithNibName() {
    return std::make_shared<VLSettingsAcknowledgementsViewController>();
}

const std::string& VLSettingsAcknowledgementsViewController::attributionText() {
    static const std::string text =
        "This application uses the following open-source software.\n\n"
        "SQLite - public domain.\n\n"
        "OpenSSL - Apache License 2.0.\n\n"
        "ICU (International Components for Unicode) - Unicode License.\n\n"
        "FreeType - FreeType License.\n\n"
        "HarfBuzz - MIT License.\n\n"
        "libpng - PNG Reference Library License.\n\n"
        "libjpeg-turbo - IJG License and BSD 3-Clause License.\n\n"
        "giflib - MIT License.\n\n"
        "libwebp - BSD 3-Clause License.\n\n"
        "libheif and libde265 - GNU Lesser General Public License 3.0.\n\n"
        "libexif - GNU Lesser General Public License 2.1.\n\n"
        "libpsl - MIT License.\n\n"
        "Expat - MIT License.\n\n"
        "libplist - GNU Lesser General Public License 2.1.\n\n"
        "msgpack-c - Boost Software License 1.0.\n\n"
        "Boost - Boost Software License 1.0.\n\n"
        "FFmpeg (libavcodec, libavformat, libavutil, libswscale) - GNU Lesser General Public License 2.1.\n\n"
        "cairo - GNU Lesser General Public License 2.1.\n\n"
        "Avahi - GNU Lesser General Public License 2.1.\n\n"
        "zlib - zlib License.\n";
    return text;
}

void VLSettingsAcknowledgementsViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(pf::kRectEdgeNone);
    setupViews();
}

void VLSettingsAcknowledgementsViewController::setupViews() {
    setTitle(VLLocalizedString(kAcknowledgementsTitle));
    if (auto text = textView()) text->setFont(defaultBodyTextFont());
}
