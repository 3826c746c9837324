#pragma once

// A row with a label at the left and an editable, right-aligned text field
// taking the rest (the development base-URL row, the join-other-network
// fields). The cell is its field's delegate: the return key ends editing,
// and on the base-URL row also stores the address it holds.

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

class VLLabelAndTextFieldCell : public pf::TableViewCell, public pf::TextFieldDelegate {
public:
    static constexpr double kInset = 15;

    explicit VLLabelAndTextFieldCell(pf::TableViewCellStyle style = pf::TableViewCellStyle::Default,
                                     std::string reuseIdentifier = {});
    static std::shared_ptr<VLLabelAndTextFieldCell> initWithStyle(pf::TableViewCellStyle style,
                                                                  const std::string& reuseIdentifier);

    const std::shared_ptr<pf::Label>& label() const { return label_; }
    const std::shared_ptr<pf::TextField>& textField() const { return textField_; }
    bool isVorrelURLCell() const { return isVorrelURLCell_; }
    void setIsVorrelURLCell(bool on) { isVorrelURLCell_ = on; }

    /// Only an https address with a host is a base URL; anything else leaves the setting as it was.
    static bool isAcceptableBaseURL(const std::string& text);

    void layoutSubviews() override;
    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;

private:
    std::shared_ptr<pf::Label> label_;
    std::shared_ptr<pf::TextField> textField_;
    bool isVorrelURLCell_ = false;
};
