// A library that exports a function, but not the plug-in entry point.
extern "C" __attribute__((visibility("default"))) int testplugNoEntry()
{
    return 0;
}
