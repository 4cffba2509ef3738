#pragma once

namespace krv {

// The file whose code this thread is running right now, or null. When the
// process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT while it is set
// on the faulting thread, one line naming the file goes to standard error
// first; the process then dies of the signal as it would have without it.
extern thread_local constinit const char* crashCulprit;

// Installs the handlers behind crashCulprit; once is enough, later calls do nothing.
void InstallCrashNote();

}  // namespace krv
