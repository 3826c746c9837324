/*
 * Declares a header cell that styles itself on construction and, unless told otherwise, uses the
 * shared reuse identifier.
 */
#pragma once

// The styled table cell the screens use as a section header.

#include "platform/ui/TableViewCell.h"

#include "app/foundation/VLInterfaceTexts.h"

class VLGenericHeader : public pf::TableViewCell {
public:
    explicit VLGenericHeader(pf::TableViewCellStyle style = pf::TableViewCellStyle::Default,
                             std::string reuseIdentifier = kVLGenericHeaderIdentifier);
    static std::shared_ptr<VLGenericHeader> initWithStyle(pf::TableViewCellStyle style,
                                                          const std::string& reuseIdentifier) {
        return std::make_shared<VLGenericHeader>(style, reuseIdentifier);
    }
    // While the constructor runs, virtual calls reach this class's own versions, so a subclass's
    // overrides take effect only when this is called on the finished object.
    void initialisation();
    virtual void setupDefaults();
    virtual void setupStyle();
};
