// A library for the library-loading tests: one entry point, exported by name.
extern "C" __attribute__((visibility("default"))) int JlzTestAnswer() {
  return 42;
}
