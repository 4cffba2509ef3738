// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Standard output belongs to the command's result. Plug-ins share the
// process and may print: before any loads, KeepResultsPrivate moves the
// result's descriptor to a private one and points descriptor 1 at standard
// error, so whatever a plug-in writes to its standard output (printf,
// std::cout, write(1, ...)) lands there, and JSON on standard output stays
// whole.
void KeepResultsPrivate();
// Where results go: standard output's own descriptor, private or not.
int ResultDescriptor();

// Prints a command's result on standard output; a write that fails there
// (the stream's buffer overflowing onto a full disk) is a RunFailure with
// its reason, which a later flush no longer knows.
void PrintResult(const std::string& text);
