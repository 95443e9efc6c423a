/*
 * Keeps one line of UTF-8 text and lets the single focused box edit it. A touch that begins and
 * ends inside leads to beginEditing(), which takes the focus from the previous box, starts the
 * caret clock and tells the host. Host input then changes the text and reaches the delegate
 * through textChanged(), while submit() reports the return key and gives up the focus. Drawing
 * derives the text line, caret and outline from the current text, font and box size.
 */
#include "engine/EditBox.h"

#include "engine/Director.h"
#include "engine/FontResolver.h"
#include "engine/Sprite.h"
#include "engine/TextInputHost.h"
#include "engine/Utf8.h"

namespace tvo {

EditBox* EditBox::s_focused = nullptr;
// May be null, so each use checks it; editing then works without host calls.
TextInputHost* EditBox::s_host = nullptr;

EditBox::EditBox() {
    m_anchor = Vec2(0.5f, 0.5f);
    m_ignoreAnchor = false;
}

// Clears the focus directly instead of calling endEditing(), so the delegate is not handed a box
// that is being destroyed. The host still learns that input is over.
EditBox::~EditBox() {
    if (s_focused == this) {
        s_focused = nullptr;
        if (s_host) s_host->endTextInput();
    }
}

EditBox* EditBox::create(const Size& size, const std::string& backgroundFile) {
    return createAutoreleased<EditBox>(size, backgroundFile);
}

bool EditBox::init() { return init(Size(100, 30), ""); }

bool EditBox::init(const Size& size, const std::string& backgroundFile) {
    setTouchMode(Touch::DispatchMode::OneByOne);
    setTouchPriority(kHandlerPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    if (!backgroundFile.empty()) {
        m_background = Sprite::create(backgroundFile);
        m_background->setAnchorPoint(Vec2(0, 0));
        addChild(m_background, -1);
    }
    m_fontPath = FontResolver::getInstance()->resolve(m_fontName);
    // Comes after the background is created, because the override below also scales that sprite.
    setContentSize(size);
    return true;
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (m_background) {
        const Size& bg = m_background->getContentSize();
        // A box 200 wide over a picture 50 wide gives a scale of 4. A picture without width keeps
        // scale 1, which avoids dividing by zero.
        m_background->setScaleX(bg.width > 0 ? size.width / bg.width : 1);
        m_background->setScaleY(bg.height > 0 ? size.height / bg.height : 1);
    }
}

// Text set by code does not reach the delegate or restart the caret; only host input does.
void EditBox::setText(const std::string& text) {
    std::string trimmed = m_maxLength > 0 ? utf8::prefix(text, size_t(m_maxLength)) : text;
    if (trimmed == m_text) return;
    m_text = trimmed;
}

void EditBox::setFont(const std::string& fontName, float size) {
    m_fontName = fontName;
    m_fontSize = size;
    m_fontPath = FontResolver::getInstance()->resolve(fontName);
}

void EditBox::setMaxLength(int length) {
    m_maxLength = length < 0 ? 0 : length;
    // Text already in the box is cut at once, without telling the delegate.
    if (m_maxLength > 0) m_text = utf8::prefix(m_text, size_t(m_maxLength));
}

void EditBox::beginEditing() {
    if (s_focused == this) return;
    // The old box finishes first, its delegate call included, before this one takes the focus.
    if (s_focused) s_focused->endEditing();
    s_focused = this;
    restartCaret();
    scheduleUpdate();
    if (s_host) s_host->beginTextInput(this);
    // Keeps the box alive if the delegate drops the last other reference during the call.
    RefPtr<EditBox> hold(this);
    if (m_delegate) m_delegate->editBoxEditingDidBegin(this);
}

void EditBox::endEditing() {
    if (s_focused != this) return;
    // Cleared before the host and delegate are called, so a nested endEditing() from either
    // returns at the check above.
    s_focused = nullptr;
    unscheduleUpdate();
    if (s_host) s_host->endTextInput();
    RefPtr<EditBox> hold(this);
    if (m_delegate) m_delegate->editBoxEditingDidEnd(this);
}

std::string EditBox::displayedText() const {
    if (m_text.empty()) return m_placeHolder;
    if (!isPassword()) return m_text;
    std::string bullets;
    // One bullet per character, not per byte: a two-byte letter still shows as one.
    for (size_t i = 0, n = utf8::length(m_text); i < n; ++i) bullets += "\xE2\x80\xA2";  // U+2022
    return bullets;
}

void EditBox::textChanged() {
    restartCaret();  // the caret shows steadily while the player types
    RefPtr<EditBox> hold(this);
    if (m_delegate) m_delegate->editBoxTextChanged(this, m_text);
}

void EditBox::insertText(const std::string& utf8Text) {
    // A line break from the host means return.
    size_t newline = utf8Text.find_first_of("\r\n");
    // Without a line break newline is npos and the whole string is taken. For "ab\ncd", "ab" is
    // inserted, the box submits and "cd" is dropped.
    std::string piece = utf8Text.substr(0, newline);
    if (!piece.empty()) {
        std::string next = m_text + piece;
        if (m_maxLength > 0) next = utf8::prefix(next, size_t(m_maxLength));
        // With a limit of 5, "abcd" plus "xy" becomes "abcdx". Once the box is full the cut text
        // equals the old one, and the delegate hears nothing.
        if (next != m_text) {
            m_text = next;
            textChanged();
        }
    }
    if (newline != std::string::npos) submit();
}

void EditBox::deleteBackward() {
    if (m_text.empty()) return;
    m_text = utf8::dropLast(m_text);
    textChanged();
}

void EditBox::submit() {
    // The box must outlive the delegate call, since endEditing() still runs on it. If the delegate
    // has already ended the editing, that call does nothing.
    RefPtr<EditBox> hold(this);
    if (m_delegate) m_delegate->editBoxReturn(this);
    endEditing();
}

void EditBox::registerWithTouchDispatcher() { Layer::registerWithTouchDispatcher(); }

bool EditBox::ccTouchBegan(Touch* touch, Event*) {
    if (!isRunning()) return false;
    // A hidden ancestor hides the box too, so the whole parent chain must be visible for the touch
    // to be claimed.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return worldBoundingBox().containsPoint(touch->getLocation());
}

void EditBox::ccTouchEnded(Touch* touch, Event*) {
    // The finger must also lift inside: sliding out before release leaves the focus as it was.
    if (worldBoundingBox().containsPoint(touch->getLocation())) beginEditing();
}

void EditBox::onExit() {
    // A box leaving the scene gives up the focus and the host's input before the base class tears
    // down.
    endEditing();
    Layer::onExit();
}

void EditBox::update(float dt) {
    m_caretTime += dt;
    // Removes all whole periods at once, so a long frame is handled too: 2.3 s with a period of 1
    // leaves 0.3.
    if (m_caretTime >= kCaretPeriod) m_caretTime -= kCaretPeriod * float(int(m_caretTime / kCaretPeriod));
}

bool EditBox::caretShown() const { return isEditing() && m_caretTime < kCaretPeriod / 2; }

float EditBox::lineHeight() const {
    // A fixed sample with a tall letter and a descender keeps the height independent of the typed
    // text. If measuring yields nothing, size 20 gives 24; the box height caps either value.
    const float measured = FontResolver::getInstance()->measureText(m_fontPath, m_fontSize, "Ag").height;
    const float line = measured > 0 ? measured : m_fontSize * 1.2f;
    return line < m_contentSize.height ? line : m_contentSize.height;
}

Rect EditBox::textLine() const {
    const float h = lineHeight();
    // A box 100 wide gets a line from 4 with width 92. At 8 or less the inset is dropped, so the
    // width cannot turn negative.
    const float inset = m_contentSize.width > 2 * kTextInset ? kTextInset : 0;
    return Rect(inset, (m_contentSize.height - h) / 2, m_contentSize.width - 2 * inset, h);
}

Rect EditBox::caretRect() const {
    const Rect line = textLine();
    // The caret follows what the player typed (the placeholder shows only while nothing is).
    float x = line.origin.x;
    // Measures what is shown, so in password mode the caret follows the bullets.
    if (!m_text.empty()) x += FontResolver::getInstance()->measureText(m_fontPath, m_fontSize, displayedText()).width;
    const float right = m_contentSize.width - kCaretWidth;
    // Long text pins the caret to the right edge, at 98.5 in a box 100 wide; a box narrower than
    // the caret puts it at 0.
    if (x > right) x = right > 0 ? right : 0;
    return Rect(x, line.origin.y, kCaretWidth, line.size.height);
}

void EditBox::draw(DrawList& list, const AffineTransform& world, uint8_t displayedOpacity) {
    if (isEditing()) {
        const float w = m_contentSize.width, h = m_contentSize.height, t = kOutlineWidth;
        // The four strips lie inside the box bounds. They and the caret are added before the text,
        // which therefore paints over them.
        for (const Rect& edge : {Rect(0, 0, w, t), Rect(0, h - t, w, t), Rect(0, 0, t, h), Rect(w - t, 0, t, h)})
            drawSolid(list, world, edge, m_focusColor, displayedOpacity);
        if (caretShown()) drawSolid(list, world, caretRect(), m_fontColor, displayedOpacity);
    }
    std::string shown = displayedText();
    if (shown.empty()) return;
    DrawQuad q;
    q.kind = DrawQuad::Kind::Text;
    q.setCorners(world, textLine());
    const Color3B& c = m_text.empty() ? m_placeholderColor : m_fontColor;
    q.color = Color4B{c.r, c.g, c.b, displayedOpacity};
    q.fontPath = m_fontPath;
    q.fontSize = m_fontSize;
    q.text = shown;
    q.hAlign = 0;
    q.node = this;
    list.add(q);
}

}  // namespace tvo
