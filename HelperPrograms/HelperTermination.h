// How the helper programs end when asked to: the caller stops a program with SIGTERM (a cancel,
// or a newer request). The signal only raises a flag that the program's work loop reads, so a
// program stops between two steps and leaves no half-written result behind.
#pragma once

namespace helperprogram {

// Catches SIGTERM, SIGINT and SIGHUP from now on.
void watchTermination();
// A termination signal has come.
bool isTerminationRequested();

} // namespace helperprogram
