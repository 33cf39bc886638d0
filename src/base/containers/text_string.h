// TextString: a heap string that knows its allocated size.
//
// The configuration file search keeps its directory and result paths in one.
// Appends and assignments always copy; two strings never share a buffer. When
// memory runs out an operation leaves the string as it was (append) or empty
// (construction, assignment); nothing is thrown.
#ifndef KW_BASE_CONTAINERS_TEXT_STRING_H
#define KW_BASE_CONTAINERS_TEXT_STRING_H

#include <cstdint>

struct TextString {
    char* data;     // the text with its terminating zero; null when empty
    int32_t size;   // bytes allocated for data including the zero; 0 exactly when empty

    TextString();                          // empty string
    explicit TextString(const char* text); // copy of text; null gives the empty string
    TextString(const TextString& other);   // copy of other's text
    ~TextString();
    TextString& operator=(const TextString& other);  // same as assign

    // Takes a copy of other's text (the buffer is re-made only when the sizes differ).
    TextString& assign(const TextString& other);
    // Appends a copy of text; null changes nothing.
    TextString& append(const char* text);
    const char* c_str() const;   // the text, or null when empty
    int32_t length() const;      // characters without the terminating zero
    bool isEmpty() const;        // true exactly when size is 0

    // The string becomes the current working directory followed by '/'
    // (just "/" when the working directory cannot be had).
    void setToWorkingDirectory();
};

#endif
