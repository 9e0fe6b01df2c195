// The sanitizers' runtime options of every program of a sanitizer build,
// compiled in so that CTest, scripts/sanitize, a run by hand and a program a
// test starts check alike.
// ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS in the environment still win.

extern "C" {

// Tests that ask for impossible amounts of memory expect a refusal, not an
// end. intercept_tls_get_addr=0: the runtime takes a dynamic TLS block (the
// embedded engine's and Qt's plugins' thread-local data, malloc'd by glibc
// since 2.25) whose address lies 16 bytes past a page boundary for the header
// of glibc 2.19's allocator and records the two words before it as the
// block's address and size; the leak checker's tracer then scans that made-up
// range at exit and dies of signal 11. Where the blocks fall depends on the
// heap, so it struck at random, more often under load. Without the
// interceptor the blocks are ordinary heap blocks reached through the
// thread's DTV, and nothing is lost to the leak check.
const char *__asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:intercept_tls_get_addr=0";
}

const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

const char *__lsan_default_options()
{
    return "print_suppressions=0";
}

// Allocations inside libraries we do not build, which they keep for the life
// of the process: the Firebird client opens an iconv converter per character
// set on the first attachment and never closes it, and its password
// authentication keeps big numbers of the handshake (libtommath) for every
// attachment it makes.
const char *__lsan_default_suppressions()
{
    return "leak:iconv_open\n"
           "leak:libtommath.so\n";
}
}
