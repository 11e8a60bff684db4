// What the leak checker of a sanitizer build is not to report at a desktop
// program's end: Qt's D-Bus thread opens a connection to the bus whose read
// buffer the system's D-Bus library never frees (1032 bytes, on any display
// with a bus). Nothing of ours is passed over.
//
// The runtime of this compiler misreads the dynamic thread-local blocks of
// a library loaded after the start under this system's C library (a JPEG
// decoded through Qt's image plugin gives the main thread one), and its
// leak check then crashes at the program's end scanning a block it took for
// millions of bytes at a bogus address: it is told not to follow those
// blocks. What such a block alone points at would be reported as a leak,
// never hidden.
//
// Included once, by each Qt program's main source and by the tests' entry:
// the sanitizer's runtime asks the program itself for these, so a program
// run by hand keeps them too. Other builds define nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
