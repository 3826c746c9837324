#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace pf {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(const std::shared_ptr<PickerView>& pickerView) = 0;
    virtual long numberOfRowsInComponent(const std::shared_ptr<PickerView>& pickerView, long component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> titleForRow(const std::shared_ptr<PickerView>& pickerView, long row,
                                                   long component) {
        (void)pickerView;
        (void)row;
        (void)component;
        return std::nullopt;
    }
    /// A view of its own for the row (it may reuse `reusingView`); null: the title.
    virtual std::shared_ptr<View> viewForRow(const std::shared_ptr<PickerView>& pickerView, long row, long component,
                                             const std::shared_ptr<View>& reusingView) {
        (void)pickerView;
        (void)row;
        (void)component;
        (void)reusingView;
        return nullptr;
    }
    virtual std::optional<double> widthForComponent(const std::shared_ptr<PickerView>& pickerView, long component) {
        (void)pickerView;
        (void)component;
        return std::nullopt;
    }
    virtual std::optional<double> rowHeightForComponent(const std::shared_ptr<PickerView>& pickerView, long component) {
        (void)pickerView;
        (void)component;
        return std::nullopt;
    }
    /// The user spun a wheel to a row (not when code selects one).
    virtual void didSelectRow(const std::shared_ptr<PickerView>& pickerView, long row, long component) {
        (void)pickerView;
        (void)row;
        (void)component;
    }
};

/// Wheels (components) of rows, one row selected in each. The counts are
/// asked of the data source on first use and on reload; a reload keeps each
/// selection, moved back to the last row when the rows got fewer.
class PickerView : public View {
public:
    static constexpr double kDefaultHeight = 216;
    static constexpr double kDefaultRowHeight = 32;

    PickerView();
    explicit PickerView(const Rect& frame);
    ~PickerView() override;
    static std::shared_ptr<PickerView> create(const Rect& frame = Rect(0, 0, 320, kDefaultHeight)) {
        return std::make_shared<PickerView>(frame);
    }

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<PickerViewDataSource>& d);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PickerViewDelegate>& d);
    bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool s) { showsIndicator_ = s; }

    long numberOfComponents();
    long numberOfRowsInComponent(long component);
    Size rowSizeForComponent(long component);
    void reloadAllComponents();
    void reloadComponent(long component);
    /// From code: the delegate is not told. Rows out of range are ignored.
    void selectRow(long row, long component, bool animated);
    /// -1 when the component has no rows.
    long selectedRowInComponent(long component);
    /// The delegate's view for the selected row of a component, if it gives views.
    std::shared_ptr<View> viewForRow(long row, long component);
    /// The title the delegate gives a row, if any.
    std::optional<std::string> titleForRow(long row, long component);

    /// The user spins a wheel to the row: selects it and tells the delegate.
    bool userSelectRow(long row, long component);

    /// `picker "A" | "B"`: the selected row of each component.
    std::string screenText() const override;

private:
    std::shared_ptr<PickerView> me();
    void ensureLoaded();
    void refreshRowView(long component);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    bool showsIndicator_ = false;
    bool loaded_ = false;
    std::vector<long> counts_;
    std::vector<long> selected_;
    std::vector<std::shared_ptr<View>> rowViews_;
    std::vector<std::string> titles_;  // of the selected rows, for the screen text
};

using PickerViewPtr = std::shared_ptr<PickerView>;

}  // namespace pf
