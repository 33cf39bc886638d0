// An array a kernel (PK) call handed out, released with PK_MEMORY_free when
// it goes: what the toolkit's readers of kernel bodies hold enquiry results
// in. Internal to src/platform/jtk/.
#ifndef KW_PLATFORM_JTK_JTK_PK_ARRAY_H
#define KW_PLATFORM_JTK_JTK_PK_ARRAY_H

#include "platform/pk/pk.h"

template <class T>
struct JtkPkArray {
  int count = 0;
  T* items = nullptr;
  JtkPkArray() = default;
  JtkPkArray(const JtkPkArray&) = delete;
  JtkPkArray& operator=(const JtkPkArray&) = delete;
  ~JtkPkArray() { PK_MEMORY_free(items); }
};

#endif
