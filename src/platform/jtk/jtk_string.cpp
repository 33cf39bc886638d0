// JtkString and JtkSanitizeString (see jtk_string.h).
#include "platform/jtk/jtk_string.h"

#include <cstdlib>
#include <cstring>

namespace {

// Length of the well-formed UTF-8 sequence at p (n bytes left), and its code
// point in cp; 0 when the bytes there are not a well-formed sequence.
size_t utf8Sequence(const unsigned char* p, size_t n, uint32_t& cp) {
  unsigned char b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  size_t len;
  // Smallest code point that needs this length. A smaller result is an overlong form: C0 80
  // decodes to 0, below 0x80, and is refused.
  uint32_t min;
  if ((b & 0xE0) == 0xC0) {
    len = 2;
    cp = b & 0x1F;
    min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    cp = b & 0x0F;
    min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    cp = b & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the n bytes left when a sequence is
  // cut short.
  if (len > n) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// The buffer comes from malloc and passes to the caller; null when the allocation fails.
char* copyOut(const std::string& s) {
  char* out = static_cast<char*>(std::malloc(s.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = '\0';
  return out;
}

const char kInvalidFileNameChars[] = "\\/:*?\"<>|";

}  // namespace

JtkString::JtkString(const char* text) : text_(text ? text : "") {}

JtkString::JtkString(const std::string& text) : text_(text) {}

JtkString& JtkString::operator=(const char* text) {
  setString(text);
  return *this;
}

void JtkString::getString(char*& text, int& length) const {
  text = copyOut(text_);
  // Length counts bytes without the closing NUL, and stays 0 when the copy could not be made.
  length = text ? static_cast<int>(text_.size()) : 0;
}

char* JtkString::getString() const { return copyOut(text_); }

void JtkString::setString(const char* text) { text_ = text ? text : ""; }

JtkString& JtkString::operator+=(const JtkString& more) {
  text_ += more.text_;
  return *this;
}

JtkString& JtkString::operator+=(const char* more) {
  if (more) text_ += more;
  return *this;
}

int JtkString::isUTF8Encoded(const char* text) {
  if (!text) return 1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t n = std::strlen(text);
  size_t i = 0;
  while (i < n) {
    uint32_t cp;
    size_t len = utf8Sequence(p + i, n - i, cp);
    if (len == 0) return 0;
    i += len;
  }
  return 1;
}

std::vector<uint16_t> JtkString::toUtf16() const {
  std::vector<uint16_t> out;
  // The byte count is an upper bound: sequences of one to three bytes give one unit, four bytes
  // give two.
  out.reserve(text_.size());
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text_.data());
  size_t n = text_.size();
  size_t i = 0;
  while (i < n) {
    uint32_t cp;
    size_t len = utf8Sequence(p + i, n - i, cp);
    if (len == 0) {
      cp = p[i];  // not UTF-8: the byte as a Latin-1 character
      // Only the one byte is consumed, so decoding resumes right behind it: E9 41 gives U+00E9,
      // then U+0041.
      len = 1;
    }
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
      // D83D and lower ten bits DE00.
      cp -= 0x10000;
      out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<uint16_t>(cp));
    }
    i += len;
  }
  return out;
}

int JtkSanitizeString::GetCharactersToBeSanitized(JtkString& chars) {
  chars.setString(kInvalidFileNameChars);
  return 1;
}

int JtkSanitizeString::GetSanitizedFileName(JtkString& name) {
  if (name.isEmpty()) return 0;
  std::string s = name.str();
  for (char& ch : s) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters;
    // the cast lets UTF-8 sequences through whole.
    unsigned char u = static_cast<unsigned char>(ch);
    if (u < 32 || u == 127 || std::strchr(kInvalidFileNameChars, ch) != nullptr) ch = '_';
  }
  name.setString(s.c_str());
  return 1;
}

std::string JtkSanitizeString::FileNameOfNode(const JtkString& name, const std::string& fallback) {
  JtkString s = name.isEmpty() ? JtkString(fallback) : name;
  GetSanitizedFileName(s);
  std::string out = s.str();
  // Sanitising leaves dots alone, so these two directory names are caught here, also when they
  // came from the fallback.
  if (out == "." || out == "..") out = "_" + out;
  return out;
}
