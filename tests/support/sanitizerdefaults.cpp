// Defaults of the sanitizer runtime for every test program; ASAN_OPTIONS still overrides
// each of them.
//
// The leak checker's tracking of dynamically allocated thread-local storage mistakes some
// glibc blocks for an older layout, by their address alone, and then scans a bogus range and
// crashes after the tests have passed. Which program hits it depends on how many libraries
// with thread-local storage are loaded (image plug-ins, TLS libraries of the HTTP client).
// Without the interception the blocks are still found through the thread's own storage.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
