// PLM XML document layer: the entry of its XML writer module.
//
// The Xerces-C DOM and serializer that turn a document into PLM XML text live
// in the layer's XML module (xml_module.h), which Document::Serialize loads
// the first time a document is saved, unless an XML read loaded it before.
#ifndef KW_PLATFORM_PLMXML_PLMXML_WRITER_MODULE_H
#define KW_PLATFORM_PLMXML_PLMXML_WRITER_MODULE_H

#include <string>

namespace plmxml60 {
class Document;
}

// The module's file name.
#define KW_PLMXML_WRITER_MODULE "libkwc_plmxml_writer.so"

// The entry's name; its number changes with the entry's signature or with the
// document classes the module reads, so that a module of another build is
// refused when it is loaded rather than misread.
#define KW_PLMXML_WRITER_ENTRY "kw_plmxml_serialize_1"

// The entry: the document as the PLM XML text a save writes. True with *text
// set; false with *error set to the message of the failure (text empty).
// The module reads the document only through the inline accessors of
// plmxml_document.h, so that it needs no symbol of the program.
using kw_plmxml_serialize_function = bool (*)(const plmxml60::Document& document, std::string* text,
                                              std::string* error);

// Tests: name (a path, or a name the dynamic loader looks up) stands in for
// the module's path (null goes back to it).
// The module is loaded once per process, at the first save or XML read, so
// the stand-in counts only when set before that.
void plmxml_set_writer_module_stand_in(const char* name);

#endif
