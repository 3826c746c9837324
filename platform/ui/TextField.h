/*
 * Declares a one-line text control, the delegate that can veto or follow its editing, and the
 * enumerations that configure it. The keyboard methods lead to the private replace, which works
 * only while the field is editing, a state entered and left with the first responder role. The
 * inline setters just store a value, which drawing or editing reads later if it needs it. The
 * field doesn't own its delegate.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Range.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"

namespace pf {

// Declared early because the delegate's methods name the field before its class is defined.
class TextField;

// Besides choosing the border, None also removes the 7-point side inset of the text.
enum class TextBorderStyle : long { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
// One set of modes serves the clear button, the left view and the right view.
enum class TextFieldViewMode : long { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
// A hint about the keyboard, not a filter: insertText accepts letters in a NumberPad field too.
enum class KeyboardType : long {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
};
// Doesn't change what pressReturn does.
enum class ReturnKeyType : long {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10,
};
// insertText puts text in as it is given, without applying this.
enum class TextAutocapitalizationType : long { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class TextAutocorrectionType : long { Default = 0, No = 1, Yes = 2 };

// The "should" methods can stop a step before it happens; the "did" methods report it afterwards.
// The defaults agree to everything, so an implementer overrides only what it needs.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // False leaves the field without focus and makes becomeFirstResponder return false.
    virtual bool textFieldShouldBeginEditing(const std::shared_ptr<TextField>& textField) {
        (void)textField;
        return true;
    }
    // Runs after the begin action and before the notification; any clearing on begin has already
    // happened.
    virtual void textFieldDidBeginEditing(const std::shared_ptr<TextField>& textField) { (void)textField; }
    // False keeps the field editing and makes resignFirstResponder return false.
    virtual bool textFieldShouldEndEditing(const std::shared_ptr<TextField>& textField) {
        (void)textField;
        return true;
    }
    // By now isEditing() is false, and text() holds the final text.
    virtual void textFieldDidEndEditing(const std::shared_ptr<TextField>& textField) { (void)textField; }
    /// `range` counts UTF-16 code units, as the platform's.
    virtual bool shouldChangeCharactersInRange(const std::shared_ptr<TextField>& textField, Range range,
                                               const std::string& replacementString) {
        (void)textField;
        (void)range;
        (void)replacementString;
        return true;
    }
    // Asked by clear() whether or not the field is editing.
    virtual bool textFieldShouldClear(const std::shared_ptr<TextField>& textField) {
        (void)textField;
        return true;
    }
    // False stops the return key before its action is sent, so the field doesn't resign either.
    virtual bool textFieldShouldReturn(const std::shared_ptr<TextField>& textField) {
        (void)textField;
        return true;
    }
};

/// A one-line text input. Typing (insertText, deleteBackward, pressReturn:
/// what the keyboard does) asks the delegate and sends the editing events and
/// notifications; setting the text in code does neither.
class TextField : public Control {
public:
    TextField();
    explicit TextField(const Rect& frame);
    // Returns the field in a shared_ptr, the form in which its delegate receives it.
    static std::shared_ptr<TextField> create(const Rect& frame = Rect(0, 0, 200, 30)) {
        return std::make_shared<TextField>(frame);
    }

    // The real UTF-8 text, even for secure entry. The reference follows later edits; copy it to
    // keep a value.
    const std::string& text() const { return text_; }
    /// Puts the insertion point at the end.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
    // Setting a null font brings back the 17-point system font.
    FontPtr font() const { return font_ ? font_ : Font::systemFontOfSize(17); }
    void setFont(FontPtr f) { font_ = std::move(f); }
    // Null means black when drawn; the placeholder is grey whatever this holds.
    const ColorPtr& textColor() const { return textColor_; }
    void setTextColor(ColorPtr c) { textColor_ = std::move(c); }
    // Natural is drawn as left.
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    TextBorderStyle borderStyle() const { return border_; }
    void setBorderStyle(TextBorderStyle b) { border_ = b; }
    TextFieldViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(TextFieldViewMode m) { clearMode_ = m; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }
    bool isSecureTextEntry() const { return secure_; }
    // Masks what is drawn and described, not what is stored.
    void setSecureTextEntry(bool s) { secure_ = s; }
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType k) { keyboard_ = k; }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType r) { returnKey_ = r; }
    TextAutocapitalizationType autocapitalizationType() const { return autocap_; }
    void setAutocapitalizationType(TextAutocapitalizationType a) { autocap_ = a; }
    TextAutocorrectionType autocorrectionType() const { return autocorrect_; }
    void setAutocorrectionType(TextAutocorrectionType a) { autocorrect_ = a; }
    bool enablesReturnKeyAutomatically() const { return returnAuto_; }
    void setEnablesReturnKeyAutomatically(bool e) { returnAuto_ = e; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
    void setAdjustsFontSizeToFitWidth(bool a) { adjustsFont_ = a; }
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> v) { leftView_ = std::move(v); }
    TextFieldViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(TextFieldViewMode m) { leftMode_ = m; }
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> v) { rightView_ = std::move(v); }
    TextFieldViewMode rightViewMode() const { return rightMode_; }
    void setRightViewMode(TextFieldViewMode m) { rightMode_ = m; }
    // Null once the delegate has been destroyed, so test the result before each use.
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    // The caller must keep the delegate alive; the field won't.
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& d) { delegate_ = d; }

    bool isEditing() const { return editing_; }
    /// In UTF-16 code units.
    Range selectedRange() const { return selection_; }
    // A range reaching past the end is clamped, not refused.
    void setSelectedRange(Range range);
    // The next insertText then replaces the whole text.
    void selectAll();

    // A disabled field can't take the focus.
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The keyboard.
    /// Replaces the selection with `text` when the delegate agrees; false when refused or not editing.
    bool insertText(const std::string& text);
    /// Deletes the selection or the character before the insertion point.
    bool deleteBackward();
    /// The return key: asks the delegate, sends editing-did-end-on-exit and
    /// resigns when an action listens for it.
    bool pressReturn();
    /// The clear button.
    bool clear();

    void endTrackingWithTouch(const Touch& touch, const Event* event) override;
    /// Its border, its text (or placeholder) and, while it is the first responder, the caret.
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

private:
    // The shared path for user edits: it returns false with the text untouched when not editing or
    // when the delegate refuses.
    bool replace(Range range, const std::string& text);

    std::string text_;
    std::string placeholder_;
    FontPtr font_;
    ColorPtr textColor_;
    TextAlignment alignment_ = TextAlignment::Natural;
    TextBorderStyle border_ = TextBorderStyle::None;
    TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
    bool clearsOnBegin_ = false;
    bool secure_ = false;
    KeyboardType keyboard_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    TextAutocapitalizationType autocap_ = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrect_ = TextAutocorrectionType::Default;
    bool returnAuto_ = false;
    bool adjustsFont_ = false;
    std::shared_ptr<View> leftView_;
    TextFieldViewMode leftMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode rightMode_ = TextFieldViewMode::Never;
    // Weak, so that a delegate that owns the field doesn't form a cycle with it.
    std::weak_ptr<TextFieldDelegate> delegate_;
    // Raised only once the Control has accepted the focus. replace, deleteBackward and pressReturn
    // do nothing without it.
    bool editing_ = false;
    // A length of 0 makes the location the caret. Code that changes text_ must set this too, or it
    // may point past the end.
    Range selection_{0, 0};
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace pf
