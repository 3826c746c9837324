#pragma once

// The rows of the network details screen: the base row with the screen's
// pending edits and change delegate, the name and password fields, the two
// check boxes and the action buttons. Each row's tag is its cell type, the
// key its edits are stored under. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "app/toolkit/VLCheckBox.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

/// The user's pending edits, keyed by cell type: text for the name and password, a flag for the check boxes.
using VLNetworkInfoChanges = std::map<long, pf::Value>;

class VLNetworkDetailsCell;

class VLNetworkDetailsCellButtonDelegate {
public:
    virtual ~VLNetworkDetailsCellButtonDelegate() = default;
    virtual void didPressCellButton(const std::shared_ptr<pf::Button>& button) = 0;
};

class VLNetworkDetailsCellChangeDelegate {
public:
    virtual ~VLNetworkDetailsCellChangeDelegate() = default;
    virtual void didOccurChangesInCell(VLNetworkDetailsCell& cell) = 0;
    virtual void textFieldChangedTextTo(const std::string& text, VLNetworkDetailsCell& cell) = 0;
};

class VLNetworkDetailsCell : public pf::TableViewCell {
public:
    static constexpr double kRequiredHeight = 44;
    explicit VLNetworkDetailsCell(std::string reuseIdentifier = {});
    static double requiredHeight() { return kRequiredHeight; }
    virtual double requiredHeightForCell() const { return kRequiredHeight; }

    const std::shared_ptr<VLNetworkInfoChanges>& changeDictionary() const { return changes_; }
    void setChangeDictionary(const std::shared_ptr<VLNetworkInfoChanges>& changes) { changes_ = changes; }
    std::shared_ptr<VLNetworkDetailsCellChangeDelegate> changeDelegate() const { return changeDelegate_.lock(); }
    void setChangeDelegate(const std::shared_ptr<VLNetworkDetailsCellChangeDelegate>& d) { changeDelegate_ = d; }

protected:
    /// Stores the value under the row's tag.
    void storeChange(const pf::Value& value);

private:
    std::shared_ptr<VLNetworkInfoChanges> changes_;
    std::weak_ptr<VLNetworkDetailsCellChangeDelegate> changeDelegate_;
};

class VLNetworkDetailsButtonCell : public VLNetworkDetailsCell {
public:
    static constexpr double kCornerRadius = 7;
    explicit VLNetworkDetailsButtonCell(std::string reuseIdentifier = {});
    std::shared_ptr<pf::Button> actionButton() const { return button_; }
    std::shared_ptr<VLNetworkDetailsCellButtonDelegate> buttonDelegate() const { return buttonDelegate_.lock(); }
    void setButtonDelegate(const std::shared_ptr<VLNetworkDetailsCellButtonDelegate>& d) { buttonDelegate_ = d; }
    void didPressButton();
    void layoutSubviews() override;

private:
    std::shared_ptr<pf::Button> button_;
    std::weak_ptr<VLNetworkDetailsCellButtonDelegate> buttonDelegate_;
};

class VLNetworkDetailsDefaultCheckboxCell : public VLNetworkDetailsCell {
public:
    explicit VLNetworkDetailsDefaultCheckboxCell(std::string reuseIdentifier = {});
    std::shared_ptr<VLCheckBox> checkBox() const { return checkBox_; }
    std::shared_ptr<pf::Label> titleLabel() const { return titleLabel_; }
    void infoChanged();
    void layoutSubviews() override;

private:
    std::shared_ptr<VLCheckBox> checkBox_;
    std::shared_ptr<pf::Label> titleLabel_;
};

class VLNetworkDetailsDetailedCheckboxCell : public VLNetworkDetailsDefaultCheckboxCell {
public:
    static constexpr double kRequiredHeight = 160;
    explicit VLNetworkDetailsDetailedCheckboxCell(std::string reuseIdentifier = {});
    static double requiredHeight() { return kRequiredHeight; }
    double requiredHeightForCell() const override { return kRequiredHeight; }
    std::shared_ptr<pf::Label> descriptionLabel() const { return descriptionLabel_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<pf::Label> descriptionLabel_;
};

/// A row holding one text field whose edits it stores and reports.
class VLNetworkDetailsFieldCell : public VLNetworkDetailsCell, public pf::TextFieldDelegate {
public:
    explicit VLNetworkDetailsFieldCell(std::string reuseIdentifier = {});
    const std::shared_ptr<pf::TextField>& field() const { return field_; }
    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;
    void textFieldDidEndEditing(const std::shared_ptr<pf::TextField>& textField) override;
    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;
    void layoutSubviews() override;
    /// The field's delegate is the cell once it is shared.
    void attachFieldDelegate();

private:
    std::shared_ptr<pf::TextField> field_;
};

class VLNetworkDetailsTextFieldCell : public VLNetworkDetailsFieldCell {
public:
    explicit VLNetworkDetailsTextFieldCell(std::string reuseIdentifier = {});
    const std::shared_ptr<pf::TextField>& infoTextField() const { return field(); }
};

class VLNetworkDetailsPasswordCell : public VLNetworkDetailsFieldCell {
public:
    static constexpr char kPlaceholder[] = "Enter password";
    explicit VLNetworkDetailsPasswordCell(std::string reuseIdentifier = {});
    const std::shared_ptr<pf::TextField>& passwordTextField() const { return field(); }
};
