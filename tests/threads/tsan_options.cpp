// ThreadSanitizer's options for the thread suites, built in so that a suite run by hand
// behaves as under CTest: the first report ends the run (and fails the test), and the
// reports that come from inside the uninstrumented system libraries are suppressed by the
// list beside this file. TSAN_OPTIONS set by the caller still apply on top.
extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" ALDERVALE_TSAN_SUPPRESSIONS;
}
