// The translation unit that carries the libraries' shared precompiled
// standard headers (cmake/library_pch.cmake, kw_library_pch).
