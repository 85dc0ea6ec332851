// The signal a write past the process's file-size limit raises.
#ifndef FILESIZELIMITSIGNAL_H
#define FILESIZELIMITSIGNAL_H

// Ignores SIGXFSZ for the rest of the run. By default the signal ends the
// process the moment a write crosses the file-size limit (ulimit -f), which
// would take the user's unsaved edits with it. Ignored, the write fails with
// EFBIG instead: the save reports its failure and the old file stays. Called
// once at start-up; nothing to do where the signal does not exist.
void ignoreFileSizeLimitSignal();

#endif
