// What the leak checker of a sanitizer build is not to report at a desktop
// program's end: Qt's D-Bus thread opens a connection to the bus whose read
// buffer the system's D-Bus library never frees (1032 bytes, on any display
// with a bus). Nothing of ours is passed over.
//
// Included once, by each Qt program's main source: the sanitizer's runtime
// asks the program itself for these, so a program run by hand keeps them
// too. Other builds define nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif
