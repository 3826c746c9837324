#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/IndexPath.h"
#include "platform/ui/View.h"

namespace pf {

class Button;
class ImageView;
class Label;
class TableView;

enum class TableViewCellStyle : long { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellSelectionStyle : long { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class TableViewCellAccessoryType : long {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3,
    DetailButton = 4,
};
enum class TableViewCellEditingStyle : long { None = 0, Delete = 1, Insert = 2 };
enum class TableViewCellSeparatorStyle : long { None = 0, SingleLine = 1, SingleLineEtched = 2 };

/// A row of a table: a content view holding the style's labels and image
/// view, an accessory on the right, background views for the normal and
/// the selected look, and the editing controls the table gives it.
///
/// Layout (points): content starts 15 in (after the image and another 15);
/// the accessory takes the right edge (disclosure 33, check mark 39, detail
/// button 47, detail disclosure 67, a custom view its width plus 30);
/// editing indents the content by 38.
class TableViewCell : public View {
public:
    static constexpr double kMargin = 15;
    static constexpr double kEditingIndent = 38;
    static constexpr double kDeleteConfirmationWidth = 82;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::Default,
                                                 std::string reuseIdentifier = {}) {
        return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
    }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    TableViewCellStyle style() const { return style_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    /// None in the default style.
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType t);
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    /// Takes the place of the accessory type.
    void setAccessoryView(std::shared_ptr<View> view);
    TableViewCellAccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(TableViewCellAccessoryType t);
    const std::shared_ptr<View>& editingAccessoryView() const { return editingAccessoryView_; }
    void setEditingAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    /// The control editing shows on the left (the table sets it from its delegate).
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool s) { showsReorderControl_ = s; }
    bool shouldIndentWhileEditing() const { return indentWhileEditing_; }
    void setShouldIndentWhileEditing(bool s) { indentWhileEditing_ = s; }
    long indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(long l) { indentationLevel_ = l; }
    double indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(double w) { indentationWidth_ = w; }
    /// Whether the delete button is out (after a swipe or the editing control).
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }

    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& multipleSelectionBackgroundView() const { return multipleSelectionBackgroundView_; }
    void setMultipleSelectionBackgroundView(std::shared_ptr<View> v) {
        multipleSelectionBackgroundView_ = std::move(v);
    }
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets e) { separatorInset_ = e; }
    EdgeInsets layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(EdgeInsets e) { layoutMargins_ = e; }
    bool preservesSuperviewLayoutMargins() const { return preservesMargins_; }
    void setPreservesSuperviewLayoutMargins(bool p) { preservesMargins_ = p; }

    /// Called when the table hands the cell out again, after resetting its
    /// selection, highlight and editing state.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    /// `row S.R "text" "detail" image:name (accessory) (selected)`.
    /// The selected background (without a selected background view), the
    /// accessory (without an accessory view) and the table's separator.
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

    // For the table (not part of the platform's interface).
    std::optional<IndexPath> tableIndexPath() const { return indexPath_; }
    void setTableIndexPath(std::optional<IndexPath> p) { indexPath_ = p; }
    void setTableEditingStyle(TableViewCellEditingStyle s) {
        editingStyle_ = s;
        setNeedsLayout();
    }
    /// Shows the delete button with that title (its action confirms); null title hides it.
    void showDeleteConfirmation(const std::optional<std::string>& title, std::function<void()> confirm);
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }
    /// Back to the state of a fresh cell, before prepareForReuse.
    void resetForReuse();

private:
    void ensureParts();
    void refreshLook();
    double accessoryWidth() const;

    std::string reuseIdentifier_;
    TableViewCellStyle style_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    TableViewCellAccessoryType editingAccessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> editingAccessoryView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    bool showsReorderControl_ = false;
    bool indentWhileEditing_ = true;
    long indentationLevel_ = 0;
    double indentationWidth_ = 10;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> multipleSelectionBackgroundView_;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    EdgeInsets layoutMargins_{8, 8, 8, 8};
    bool preservesMargins_ = true;
    std::optional<IndexPath> indexPath_;
    std::shared_ptr<Button> deleteButton_;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace pf
