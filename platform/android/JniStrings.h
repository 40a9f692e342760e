// Text across the Java bridge. Java strings are UTF-16; the game's are
// UTF-8. Converting through the UTF-16 calls (NewString / GetStringChars)
// rather than the "modified UTF-8" ones keeps characters outside the basic
// plane (emoji, rare kanji) intact in both directions.
#pragma once

#include <jni.h>

#include <optional>
#include <string>

namespace platform::jni {

// Malformed UTF-8 becomes U+FFFD; so does a lone surrogate in UTF-16.
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const std::u16string& utf16);

// A new local reference (the caller deletes it); null when out of memory.
jstring toJava(JNIEnv* env, const std::string& utf8);
// nullopt for a null reference ("nothing").
std::optional<std::string> fromJava(JNIEnv* env, jstring text);

}  // namespace platform::jni
