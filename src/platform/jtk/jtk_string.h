// Text handling of the JT toolkit layer: JtkString, the string type that
// carries names and texts into and out of the toolkit (UTF-8 bytes), and
// JtkSanitizeString, which says which characters a JT file name may not hold
// and replaces them.
//
// Texts that the toolkit hands out as raw buffers (JtkString::getString) are
// released with JtkEntityFactory::deleteMemory.
#ifndef KW_PLATFORM_JTK_JTK_STRING_H
#define KW_PLATFORM_JTK_JTK_STRING_H

#include <cstdint>
#include <string>
#include <vector>

class JtkString {
 public:
  JtkString() = default;
  JtkString(const char* text);            // NOLINT: built from UTF-8 bytes; null gives empty
  JtkString(const std::string& text);     // NOLINT
  JtkString(const JtkString&) = default;
  JtkString& operator=(const JtkString&) = default;
  JtkString& operator=(const char* text);

  // Hands out a copy of the bytes (NUL-terminated) and their length; the
  // caller releases the copy with JtkEntityFactory::deleteMemory. An empty
  // string gives a one-byte buffer holding NUL and length 0.
  void getString(char*& text, int& length) const;
  // Hands out a copy as above, length not needed.
  char* getString() const;
  void setString(const char* text);
  JtkString& operator+=(const JtkString& more);
  JtkString& operator+=(const char* more);
  void clear() { text_.clear(); }
  int isEmpty() const { return text_.empty() ? 1 : 0; }
  int length() const { return static_cast<int>(text_.size()); }
  bool operator==(const JtkString& o) const { return text_ == o.text_; }
  bool operator!=(const JtkString& o) const { return text_ != o.text_; }

  // The bytes, for code of this layer and for callers that prefer them.
  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }

  // 1 when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
  // nothing above U+10FFFF), else 0. A null text counts as UTF-8.
  static int isUTF8Encoded(const char* text);
  int isUTF8Encoded() const { return isUTF8Encoded(text_.c_str()); }

  // UTF-16 code units of the bytes, as JT files store strings. Bytes that are
  // not part of a well-formed UTF-8 sequence are taken as Latin-1 characters,
  // so names that are not UTF-8 reach the file unchanged in meaning.
  std::vector<uint16_t> toUtf16() const;

 private:
  std::string text_;  // UTF-8 bytes (or any 8-bit bytes the caller gave)
};

class JtkSanitizeString {
 public:
  // Fills chars with the characters a JT file name may not hold: the path
  // separators and the characters that file systems refuse in names
  // (\ / : * ? " < > |). Control characters (below 32) are refused too but
  // not listed. Returns 1.
  static int GetCharactersToBeSanitized(JtkString& chars);
  // Replaces every such character, and every control character, in name by
  // an underscore. Returns 1 when it produced a name (name not empty), else 0.
  static int GetSanitizedFileName(JtkString& name);
  // The file name, without its ".jt", that an export gives a node of this
  // name when the node names no file itself: the name sanitised as above,
  // "_" put before "." and "..", and fallback for an empty name.
  static std::string FileNameOfNode(const JtkString& name, const std::string& fallback);
};

#endif
