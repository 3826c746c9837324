/*
 * Declares a search bar view that holds a text field, a cancel button and a segmented scope
 * control, together with the delegate it reports to. The delegate's methods fall into questions
 * that return bool and notifications that return nothing, and each has a default body, so an
 * implementer overrides just what it needs. Plain appearance options are stored and read back
 * inline, while the members that deal with the inner controls are defined out of line. The bar
 * refers to its delegate weakly, so whoever sets the delegate must also keep it alive.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace pf {

// Forward declarations are enough because this header holds these types by shared_ptr or passes
// them in signatures. A caller that wants to use what cancelButton() returns has to include the
// button's own header.
class Button;
class SearchBar;
class SegmentedControl;

namespace internal {
class SearchFieldRelay;
}

// The numeric values are spelled out and the underlying type is fixed, so inserting or reordering
// names must not shift the existing numbers.
enum class SearchBarStyle : long { Default = 0, Prominent = 1, Minimal = 2 };

// Each method gets the bar as its first argument, so one delegate can serve several bars and tell
// them apart. The argument is a shared_ptr, which means a bar has to be owned by a shared_ptr
// before it can report anything.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    // The bool questions answer true by default, so a delegate that overrides nothing refuses
    // nothing.
    virtual bool searchBarShouldBeginEditing(const std::shared_ptr<SearchBar>& searchBar) {
        (void)searchBar;
        return true;
    }
    virtual void searchBarTextDidBeginEditing(const std::shared_ptr<SearchBar>& searchBar) { (void)searchBar; }
    virtual bool searchBarShouldEndEditing(const std::shared_ptr<SearchBar>& searchBar) {
        (void)searchBar;
        return true;
    }
    virtual void searchBarTextDidEndEditing(const std::shared_ptr<SearchBar>& searchBar) { (void)searchBar; }
    /// After the user changed the text (typing, deleting, clearing).
    virtual void textDidChange(const std::shared_ptr<SearchBar>& searchBar, const std::string& searchText) {
        (void)searchBar;
        (void)searchText;
    }
    /// `range` counts UTF-16 code units.
    virtual bool shouldChangeTextInRange(const std::shared_ptr<SearchBar>& searchBar, Range range,
                                         const std::string& text) {
        (void)searchBar;
        (void)range;
        (void)text;
        // As with the other questions, accepting the edit is the default; an override returns
        // false to refuse it.
        return true;
    }
    /// The keyboard's search key.
    virtual void searchBarSearchButtonClicked(const std::shared_ptr<SearchBar>& searchBar) { (void)searchBar; }
    virtual void searchBarCancelButtonClicked(const std::shared_ptr<SearchBar>& searchBar) { (void)searchBar; }
    virtual void searchBarBookmarkButtonClicked(const std::shared_ptr<SearchBar>& searchBar) { (void)searchBar; }
    virtual void searchBarResultsListButtonClicked(const std::shared_ptr<SearchBar>& searchBar) { (void)searchBar; }
    virtual void selectedScopeButtonIndexDidChange(const std::shared_ptr<SearchBar>& searchBar, long selectedScope) {
        (void)searchBar;
        (void)selectedScope;
    }
};

/// A search field with an optional cancel button and scope bar. What the
/// user does in the field (type through UITestDriver::typeText on
/// searchTextField(), press the search key, tap cancel or a scope) reaches
/// the delegate; setting the text in code tells it nothing.
class SearchBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kScopeBarHeight = 44;
    static constexpr double kCancelButtonWidth = 60;
    static constexpr const char* kCancelTitle = "Cancel";

    SearchBar();
    explicit SearchBar(const Rect& frame);
    ~SearchBar() override;
    // Gives the bar the shared ownership that the delegate calls rely on. Without an argument the
    // frame is 320 wide and kHeight (44) high, at the origin.
    static std::shared_ptr<SearchBar> create(const Rect& frame = Rect(0, 0, 320, kHeight)) {
        return std::make_shared<SearchBar>(frame);
    }

    // No member of this class holds the text, the placeholder or the keyboard traits, so their
    // accessors live out of line. The prompt differs: it is a string kept in the bar itself.
    const std::string& text() const;
    void setText(std::string text);
    const std::string& placeholder() const;
    void setPlaceholder(std::string p);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string p) { prompt_ = std::move(p); }
    // Locks the weak reference for the caller. The result is null when no delegate was set or when
    // the last owner has let go of it, so test it before each use and hold the returned pointer
    // for the length of the call.
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SearchBarDelegate>& d) { delegate_ = d; }

    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool show, bool animated = false);
    bool showsBookmarkButton() const { return showsBookmark_; }
    void setShowsBookmarkButton(bool s) { showsBookmark_ = s; }
    bool showsSearchResultsButton() const { return showsResults_; }
    void setShowsSearchResultsButton(bool s) { showsResults_ = s; }
    bool showsScopeBar() const { return showsScope_; }
    void setShowsScopeBar(bool s);
    // Returns a reference into the bar, so copy the vector if it must outlive the bar or a later
    // change of titles.
    const std::vector<std::string>& scopeButtonTitles() const { return scopeTitles_; }
    void setScopeButtonTitles(std::vector<std::string> titles);
    long selectedScopeButtonIndex() const { return selectedScope_; }
    /// From code: the delegate is not told.
    void setSelectedScopeButtonIndex(long index);

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { barStyle_ = s; }
    SearchBarStyle searchBarStyle() const { return searchBarStyle_; }
    void setSearchBarStyle(SearchBarStyle s) { searchBarStyle_ = s; }
    // May be null, which is the state until a colour is set.
    const ColorPtr& barTintColor() const { return barTintColor_; }
    void setBarTintColor(ColorPtr c) { barTintColor_ = std::move(c); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }
    KeyboardType keyboardType() const;
    void setKeyboardType(KeyboardType k);
    TextAutocapitalizationType autocapitalizationType() const;
    void setAutocapitalizationType(TextAutocapitalizationType a);
    TextAutocorrectionType autocorrectionType() const;
    void setAutocorrectionType(TextAutocorrectionType a);

    /// The field inside, where typing goes.
    const std::shared_ptr<TextField>& searchTextField() const { return field_; }
    /// Shown only with showsCancelButton.
    const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

    // The bar itself agrees to become first responder, and the two overrides below replace the
    // inherited handling of gaining and giving up that role.
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    // Lets the relay reach the private members below, so a change to them can affect that class as
    // well.
    friend class internal::SearchFieldRelay;
    void ensureParts();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    std::shared_ptr<SegmentedControl> scope_;
    std::shared_ptr<internal::SearchFieldRelay> relay_;
    bool wired_ = false;
    // Weak so that a delegate which owns the bar does not form a reference cycle with it.
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::string prompt_;
    bool showsCancel_ = false;
    bool showsBookmark_ = false;
    bool showsResults_ = false;
    bool showsScope_ = false;
    std::vector<std::string> scopeTitles_;
    // Starts at 0 even while scopeTitles_ is empty, so the index alone does not prove that a scope
    // exists; compare it with the number of titles first.
    long selectedScope_ = 0;
    BarStyle barStyle_ = BarStyle::Default;
    SearchBarStyle searchBarStyle_ = SearchBarStyle::Default;
    ColorPtr barTintColor_;
    bool translucent_ = true;
};

using SearchBarPtr = std::shared_ptr<SearchBar>;

}  // namespace pf
