// A small shared library for the tests of platform::LoadableModule.

extern "C" __attribute__((visibility("default"))) int VantyxTestModuleAnswer() {
    return 42;
}
