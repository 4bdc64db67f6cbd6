// The software GL driver keeps a few allocations of its own past the end of the process; they
// are the driver's, not ours, and would fail every sanitizer run that renders offscreen.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libglapi.so\n";
}
