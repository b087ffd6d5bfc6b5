// Linked into the tests, and into the programs in a sanitizer build. The tests run them
// with their fault library and faketime preloaded, and without the
// environment in which ASAN_OPTIONS could be set: the defaults say what
// such a run needs.
extern "C" const char* __asan_default_options() {
  return "verify_asan_link_order=0:detect_leaks=1:abort_on_error=0";
}

extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
