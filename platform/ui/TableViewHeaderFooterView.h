#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace pf {

class Label;

/// A section header or footer of a table, reusable like a cell.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
    ~TableViewHeaderFooterView() override;
    static std::shared_ptr<TableViewHeaderFooterView> create(std::string reuseIdentifier = {}) {
        return std::make_shared<TableViewHeaderFooterView>(std::move(reuseIdentifier));
    }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    /// `header S "text"` (or footer) in a table.
    /// A plain section's grey band, unless it has a background view or colour.
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

    // For the table (not part of the platform's interface).
    enum class Role { None, Header, Footer };
    void setTablePlace(Role role, long section) {
        role_ = role;
        section_ = section;
    }

private:
    void ensureParts();

    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<View> backgroundView_;
    Role role_ = Role::None;
    long section_ = 0;
};

using TableViewHeaderFooterViewPtr = std::shared_ptr<TableViewHeaderFooterView>;

}  // namespace pf
