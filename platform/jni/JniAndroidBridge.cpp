/*
 * Calls static methods of one Java class through JNI and converts strings between UTF-8 and the
 * JVM's UTF-16. Each call runs in the same order: find() looks up the environment, class and
 * method, the call is made, and finish() clears a Java exception and frees the class reference. A
 * failed lookup leaves Method::env null, and the caller then returns its default without calling
 * finish().
 */
#include "platform/jni/JniAndroidBridge.h"

#include <vector>

#include "engine/Log.h"

namespace tvo::platform {

namespace {

// Decodes one code point; malformed input gives U+FFFD and moves on one byte.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    // The lead byte's high bits give the sequence length: 0xE2 >> 4 is 0xE, so 3 bytes. A stray
    // continuation byte such as 0x80 matches no pattern and gives 0.
    size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07 for
    // 4.
    char32_t cp = length == 1 ? b0 : b0 & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        // Only the lead byte is skipped, so a good character after a broken sequence survives: E2
        // 41 gives U+FFFD, then 'A'.
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Smallest code point allowed for each length, which rejects overlong forms: C0 80 decodes to
    // 0, below 0x80. Here i has already passed the whole sequence, so it yields a single U+FFFD.
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    i += length;
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

// Example: U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A pending Java exception is logged and cleared, so the next JNI call is legal.
bool clearException(JNIEnv* env) {
    // The result tells the caller whether an exception was pending; finish() uses it to decide
    // whether to log.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace

// Goes through UTF-16 and NewString because NewStringUTF expects the JVM's modified UTF-8. The
// result is a local reference the caller must delete, or null if the JVM could not create the
// string.
jstring JniAndroidBridge::toJava(JNIEnv* env, const std::string& utf8) {
    std::vector<jchar> units;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = nextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
            cp -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 | (cp >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 | (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(cp));
        }
    }
    return env->NewString(units.data(), static_cast<jsize>(units.size()));
}

std::string JniAndroidBridge::fromJava(JNIEnv* env, jstring text) {
    // A null Java string reads as empty. The reference itself stays the caller's to delete.
    if (!text) return {};
    const jsize n = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) {
        clearException(env);
        return {};
    }
    std::string out;
    for (jsize i = 0; i < n; ++i) {
        char32_t cp = units[i];
        // The i + 1 < n test comes before the look at the next unit, so a high surrogate at the
        // end counts as lone.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate
        }
        appendUtf8(out, cp);
    }
    // Must pair with GetStringChars, or the JVM keeps the characters pinned or copied.
    env->ReleaseStringChars(text, units);
    return out;
}

JniAndroidBridge::Method JniAndroidBridge::find(const char* name, const char* signature) {
    Method m;
    JNIEnv* env = nullptr;
    // GetEnv succeeds only on a thread already attached to the JVM; this code does not attach one.
    if (!m_vm || m_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) {
        tvo::log("JNI: no Java environment on this thread; '%s' not called", name);
        return m;
    }
    jclass cls = env->FindClass(kClassName);
    if (!cls) {
        clearException(env);
        tvo::log("JNI: class %s not found; '%s' not called", kClassName, name);
        return m;
    }
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    if (!id) {
        clearException(env);
        // finish() will not run for a failed lookup, so the class reference is freed here.
        env->DeleteLocalRef(cls);
        tvo::log("JNI: method %s%s not found; nothing done", name, signature);
        return m;
    }
    // Filled in only once everything is found, so callers need to test env alone.
    m.env = env;
    m.cls = cls;
    m.id = id;
    return m;
}

void JniAndroidBridge::finish(Method& m) {
    if (clearException(m.env)) tvo::log("JNI: the Java side threw; the call is dropped");
    m.env->DeleteLocalRef(m.cls);
}

void JniAndroidBridge::callVoid(const char* name) {
    Method m = find(name, "()V");
    if (!m.env) return;
    m.env->CallStaticVoidMethod(m.cls, m.id);
    finish(m);
}

void JniAndroidBridge::callVoidString(const char* name, const std::string& text) {
    Method m = find(name, "(Ljava/lang/String;)V");
    if (!m.env) return;
    jstring arg = toJava(m.env, text);
    // When the string could not be made the call is skipped, and finish() clears the exception
    // left behind.
    if (arg) {
        m.env->CallStaticVoidMethod(m.cls, m.id, arg);
        m.env->DeleteLocalRef(arg);
    }
    finish(m);
}

std::string JniAndroidBridge::callString(const char* name) {
    Method m = find(name, "()Ljava/lang/String;");
    if (!m.env) return {};
    auto result = static_cast<jstring>(m.env->CallStaticObjectMethod(m.cls, m.id));
    std::string text;
    // Reading the string is not allowed while an exception is pending, so a call that threw gives
    // "".
    if (!m.env->ExceptionCheck()) text = fromJava(m.env, result);
    if (result) m.env->DeleteLocalRef(result);
    finish(m);
    return text;
}

bool JniAndroidBridge::isConnected() {
    Method m = find("isConnected", "()Z");
    if (!m.env) return false;
    jboolean connected = m.env->CallStaticBooleanMethod(m.cls, m.id);
    // Read before finish(), which clears the exception; after a throw the returned value means
    // nothing.
    const bool threw = m.env->ExceptionCheck();
    finish(m);
    return !threw && connected == JNI_TRUE;
}

void JniAndroidBridge::showYesNoDialog(const std::string& message, const std::string& title, int kind) {
    Method m = find("showYesNoDialog", "(Ljava/lang/String;Ljava/lang/String;I)V");
    if (!m.env) return;
    jstring jm = toJava(m.env, message);
    jstring jt = toJava(m.env, title);
    // The arguments are variadic and unchecked, so their types and order must match the signature
    // given to find().
    if (jm && jt) m.env->CallStaticVoidMethod(m.cls, m.id, jm, jt, static_cast<jint>(kind));
    if (jm) m.env->DeleteLocalRef(jm);
    if (jt) m.env->DeleteLocalRef(jt);
    finish(m);
}

}  // namespace tvo::platform
