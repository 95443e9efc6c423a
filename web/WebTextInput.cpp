/*
 * Ties a single page input element to the focused edit box. beginTextInput() creates or reuses the
 * element and fills it from the box; follow() then has to run to lay it over the box. The
 * element's events return through the exported C functions to s_active, the instance built last,
 * and do nothing unless m_active is set and a box has the focus. The box's text decides: changed()
 * writes it back to the element when the two differ.
 */
#include "web/WebTextInput.h"

#include <emscripten.h>

#include <cmath>

#include "engine/EditBox.h"
#include "web/TextChange.h"

// clang-format off
EM_JS(void, tvo_text_input_show, (const char* valuePtr, int password, int maxLength), {
    var input = document.getElementById('tvo-text-input');
    if (!input) {
        input = document.createElement('input');
        input.id = 'tvo-text-input';
        input.autocomplete = 'off';
        input.setAttribute('autocapitalize', 'off');
        input.spellcheck = false;
        // Listeners are added only when the element is created, so reusing it for the next box
        // does not make them fire twice.
        input.addEventListener('input', function() {
            var text = input.value;
            // The extra byte holds the closing NUL. The buffer can be freed right after the call
            // because the C side copies the value into a std::string.
            var size = lengthBytesUTF8(text) + 1;
            var ptr = _tvo_web_alloc(size);
            stringToUTF8(text, ptr, size);
            _tvo_web_text_changed(ptr);
            _tvo_web_free(ptr);
        });
        input.addEventListener('keydown', function(ev) {
            if (ev.key === 'Enter') { ev.preventDefault(); _tvo_web_text_submit(); }
            else if (ev.key === 'Escape') { ev.preventDefault(); _tvo_web_text_cancel(); }
        });
        document.body.appendChild(input);
    }
    input.type = password ? 'password' : 'text';
    if (maxLength > 0) input.maxLength = maxLength; else input.removeAttribute('maxlength');
    input.value = UTF8ToString(valuePtr);
    input.style.display = 'block';
    input.focus({ preventScroll: true });
    var end = input.value.length;
    try { input.setSelectionRange(end, end); } catch (e) {}
});

EM_JS(void, tvo_text_input_hide, (), {
    var input = document.getElementById('tvo-text-input');
    if (!input) return;
    input.blur();
    input.style.display = 'none';
});

// The font is 60% of the height but at least 12 pixels: a height of 40 gives 24, a height of 15
// gives 12 rather than 9.
EM_JS(void, tvo_text_input_place, (float left, float top, float width, float height), {
    var input = document.getElementById('tvo-text-input');
    if (!input) return;
    input.style.left = left + 'px';
    input.style.top = top + 'px';
    input.style.width = width + 'px';
    input.style.height = height + 'px';
    input.style.fontSize = Math.max(12, Math.round(height * 0.6)) + 'px';
});

// Setting the value from script fires no input event, so this correction does not come back as
// another changed().
EM_JS(void, tvo_text_input_set, (const char* valuePtr), {
    var input = document.getElementById('tvo-text-input');
    if (input) input.value = UTF8ToString(valuePtr);
});
// clang-format on

namespace {
tvo::web::WebTextInput* s_active = nullptr;
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void tvo_web_text_changed(const char* value) {
    if (s_active) s_active->changed(value ? value : "");
}
EMSCRIPTEN_KEEPALIVE void tvo_web_text_submit() {
    if (s_active) s_active->submit();
}
EMSCRIPTEN_KEEPALIVE void tvo_web_text_cancel() {
    if (s_active) s_active->cancel();
}
}

namespace tvo::web {

WebTextInput::WebTextInput() { s_active = this; }

WebTextInput::~WebTextInput() {
    if (s_active == this) s_active = nullptr;
    if (m_active) tvo_text_input_hide();
}

WebTextInput* WebTextInput::active() { return s_active; }

void WebTextInput::beginTextInput(EditBox* box) {
    m_active = true;
    // No box has a size of -1, so the next follow() places the input even if the rectangle is the
    // same as last time.
    for (float& v : m_placed) v = -1;
    // A null box gives an empty plain field; a length of 0 takes the maxlength attribute away.
    tvo_text_input_show(box ? box->getText().c_str() : "", box && box->isPassword() ? 1 : 0,
                        box ? box->getMaxLength() : 0);
}

void WebTextInput::endTextInput() {
    m_active = false;
    tvo_text_input_hide();
}

void WebTextInput::follow(const Letterbox& cssFit) {
    EditBox* box = EditBox::focused();
    if (!m_active || !box) return;
    const Rect r = box->worldBoundingBox();
    // Design y grows upwards and page y downwards, so the top-left corner on the page is the
    // smallest x with the largest y.
    const Vec2 topLeft = cssFit.designToSurface({r.getMinX(), r.getMaxY()});
    const Vec2 bottomRight = cssFit.designToSurface({r.getMaxX(), r.getMinY()});
    // Whole pixels keep tiny movements from restyling the element: a left edge going from 10.2 to
    // 10.4 stays 10.
    const float placed[4] = {std::round(topLeft.x), std::round(topLeft.y), std::round(bottomRight.x - topLeft.x),
                             std::round(bottomRight.y - topLeft.y)};
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && placed[i] == m_placed[i];
    if (same) return;
    for (int i = 0; i < 4; ++i) m_placed[i] = placed[i];
    tvo_text_input_place(placed[0], placed[1], placed[2], placed[3]);
}

void WebTextInput::changed(const std::string& value) {
    // The box is asked for at every change, so a box that ended editing never receives text.
    EditBox* box = EditBox::focused();
    if (!m_active || !box) return;
    const TextChange change = TextChange::between(box->getText(), value);
    // Deletions come first; after the insert, deleteBackward() would eat the new text instead of
    // the old.
    for (size_t i = 0; i < change.deletions; ++i) box->deleteBackward();
    if (!change.typed.empty()) box->insertText(change.typed);
    // The box may have refused part of it (its length limit, a line break submitting it).
    if (EditBox::focused() == box && box->getText() != value) tvo_text_input_set(box->getText().c_str());
}

// Neither this nor cancel() hides the input or clears m_active; endTextInput() does both.
void WebTextInput::submit() {
    if (EditBox* box = EditBox::focused(); m_active && box) box->submit();
}

void WebTextInput::cancel() {
    if (EditBox* box = EditBox::focused(); m_active && box) box->endEditing();
}

}  // namespace tvo::web
