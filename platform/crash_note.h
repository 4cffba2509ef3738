// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace krv {

// The file whose code this thread is running right now, or null. When the
// process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT while it is set
// on the faulting thread, one line naming the file goes to standard error
// first; the process then dies of the signal as it would have without it.
// When the code calls exit() while it is set, one line says so and the
// process ends with status 1 instead of the status the code chose.
extern thread_local constinit const char* crashCulprit;

// Installs the handlers behind crashCulprit; once is enough, later calls do nothing.
void InstallCrashNote();

// Gives the calling thread an alternate signal stack (unless it has one), so
// that a stack overflow in a plug-in still reaches the handler. Every thread
// that calls plug-in code goes through here first; cheap after the first call.
extern thread_local constinit bool threadHasSignalStack;
void GiveThreadSignalStack();
inline void PrepareThreadForPlugins()
{
    if (!threadHasSignalStack)
        GiveThreadSignalStack();
}

// Records where the library behind `module` (a dlopen handle) is mapped, as
// the code of the file `name`: a fault on a thread without crashCulprit (one
// the plug-in started) whose instruction or address lies there is reported
// as that file's. Ranges a later library takes over are forgotten.
void NoteModuleRanges(void* module, const char* name);

}  // namespace krv
