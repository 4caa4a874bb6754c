// A module with one exported value, loaded by the tests of LoadProgramModule.
extern "C" __attribute__((visibility("default"))) const int ScandroftTestModuleValue = 4711;
