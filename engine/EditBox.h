// A one-line text field.
//
// A tap inside (one-at-a-time touch, priority kHandlerPriority, swallowing) starts editing; only
// one box edits at a time (EditBox::focused()). The host feeds text through insertText /
// deleteBackward / submit on the focused box. The text is drawn as a Text quad (bullets in
// password mode, the placeholder in its own colour when empty), one line high and centred in the
// box's height, over an optional background sprite stretched to the box's size. While the box edits
// it shows a focus outline and a caret after the text that blinks with the frames (kCaretPeriod:
// shown for the first half of each period, from the moment editing began or the text changed).
#pragma once

#include <cstdint>
#include <string>

#include "engine/Layer.h"

namespace tvo {

class EditBox;
class Sprite;
class TextInputHost;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxReturn(EditBox* box) {}
};

class EditBox : public Layer {
public:
    static constexpr int kHandlerPriority = -128;
    static constexpr float kCaretPeriod = 1.0f;
    static constexpr float kCaretWidth = 1.5f;
    static constexpr float kOutlineWidth = 1.5f;
    static constexpr float kTextInset = 4;  // between the box's left edge and its text
    enum class InputFlag { Password, Sensitive, InitialCapsWord, InitialCapsSentence, InitialCapsAllCharacters };
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class ReturnType { Default, Done, Send, Search, Go };

    EditBox();
    ~EditBox() override;
    [[nodiscard]] static EditBox* create(const Size& size, const std::string& backgroundFile = "");
    [[nodiscard]] bool init() override;
    [[nodiscard]] bool init(const Size& size, const std::string& backgroundFile);

    // Trimmed to the maximum length (in characters) when one is set.
    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    void setPlaceHolder(const std::string& text) { m_placeHolder = text; }
    const std::string& getPlaceHolder() const { return m_placeHolder; }
    void setInputFlag(InputFlag flag) { m_inputFlag = flag; }
    InputFlag getInputFlag() const { return m_inputFlag; }
    bool isPassword() const { return m_inputFlag == InputFlag::Password; }
    void setInputMode(InputMode mode) { m_inputMode = mode; }
    InputMode getInputMode() const { return m_inputMode; }
    void setReturnType(ReturnType type) { m_returnType = type; }
    ReturnType getReturnType() const { return m_returnType; }
    void setFont(const std::string& fontName, float size);
    const std::string& getFontName() const { return m_fontName; }
    float getFontSize() const { return m_fontSize; }
    void setFontColor(const Color3B& color) { m_fontColor = color; }
    const Color3B& getFontColor() const { return m_fontColor; }
    void setPlaceholderFontColor(const Color3B& color) { m_placeholderColor = color; }
    // 0: no limit.
    void setMaxLength(int length);
    int getMaxLength() const { return m_maxLength; }
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }
    Sprite* getBackground() const { return m_background; }

    void beginEditing();
    void endEditing();
    bool isEditing() const { return s_focused == this; }
    // What the text quad shows now: bullets for a password, the placeholder when empty.
    std::string displayedText() const;
    // Whether the caret is drawn in this frame (editing, in the shown half of its period).
    bool caretShown() const;
    // Where the text's line sits in the box (points from its bottom left), and the caret's rectangle.
    Rect textLine() const;
    Rect caretRect() const;
    void setFocusColor(const Color3B& color) { m_focusColor = color; }
    const Color3B& getFocusColor() const { return m_focusColor; }

    // ---- text from the host, for the focused box ----
    static EditBox* focused() { return s_focused; }
    void insertText(const std::string& utf8);
    void deleteBackward();
    // The return key: tells the delegate, then ends editing.
    void submit();
    static void setTextInputHost(TextInputHost* host) { s_host = host; }
    static TextInputHost* getTextInputHost() { return s_host; }

    void setContentSize(const Size& size) override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void onExit() override;
    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;
    void update(float dt) override;

private:
    void textChanged();
    void restartCaret() { m_caretTime = 0; }
    float lineHeight() const;

    std::string m_text;
    std::string m_placeHolder;
    InputFlag m_inputFlag = InputFlag::InitialCapsSentence;
    InputMode m_inputMode = InputMode::Any;
    ReturnType m_returnType = ReturnType::Default;
    std::string m_fontName = "Arial";
    std::string m_fontPath;
    float m_fontSize = 20;
    Color3B m_fontColor = Color3B::WHITE;
    Color3B m_placeholderColor{166, 166, 166};
    Color3B m_focusColor{119, 191, 67};
    float m_caretTime = 0;  // seconds of frames since the caret was last restarted
    int m_maxLength = 0;
    EditBoxDelegate* m_delegate = nullptr;
    Sprite* m_background = nullptr;  // child

    static EditBox* s_focused;
    static TextInputHost* s_host;
};

}  // namespace tvo
