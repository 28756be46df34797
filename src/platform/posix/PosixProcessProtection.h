#pragma once

namespace quorvik::posix {

// Called first thing at start. The process holds clear passwords while it works: it is made
// non-dumpable, so that no core file and no other program of the same user (a debugger, a reader
// of /proc/<pid>/mem) gets at its memory. SIGXFSZ is ignored, so that a write beyond a file-size
// limit fails with EFBIG and is reported like any refused write instead of ending the program.
void ProtectProcess();

} // namespace quorvik::posix
