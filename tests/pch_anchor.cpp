// The translation unit that carries the test programs' shared precompiled
// headers (tests/CMakeLists.txt, kw_test_pch).
