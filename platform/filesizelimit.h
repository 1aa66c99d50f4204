#pragma once

// A write past the file size limit (RLIMIT_FSIZE) raises SIGXFSZ, which by default ends the
// program at once, with whatever it was doing. The program ignores the signal instead, so
// such a write fails (EFBIG) as a write to a full disk does: the save or the download that
// made it reports its failure, and a file that was being replaced stays whole.
void LetWritesFailAtTheFileSizeLimit();
