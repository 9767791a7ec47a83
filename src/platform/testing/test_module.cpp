// A module for the tests of loadModuleFunction: one function to find.
extern "C" int biomasseTestModuleAnswer();
extern "C" __attribute__((visibility("default"))) int biomasseTestModuleAnswer() { return 42; }
