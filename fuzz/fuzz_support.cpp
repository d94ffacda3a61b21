// The sanitizer settings every fuzz target is built with: undefined behaviour
// ends the run as a crash does.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}
