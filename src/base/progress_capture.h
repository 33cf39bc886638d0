// Temporary capture of the progress file.
//
// A repair that is tried several times with growing tolerances keeps only the
// messages of its final failure. A capture diverts everything written to the
// progress stream (the level functions and direct progress lines) into a
// temporary file for the length of an attempt; its end either drops the
// captured lines or appends them to the stream that was current before.
//
// The temporary file is made by mkstemp as "kwtmpXXXXXX" in the temporary
// directory (KWC_TEMP_DIR, TEMP, TMP, each only when longer than one
// character, then TMPDIR, then /tmp); every end of a capture removes it.
//
// Captures nest: each start saves the stream current at that moment, so they
// must end in the reverse order of their starts. A capture that could not
// start leaves the progress stream alone and its path null; its end call then
// does nothing.
#ifndef KW_BASE_PROGRESS_CAPTURE_H
#define KW_BASE_PROGRESS_CAPTURE_H

#include <cstdio>
#include <string>

// The directory in which capture files are made, ending in '/'.
std::string progress_capture_directory();

// Starts a capture: *saved gets the current progress stream (may be null when
// no progress file is open), *path a new heap string naming the temporary
// file, which becomes the current progress stream. 0; -1 when no file could
// be made (*saved null, *path null, the progress stream unchanged).
int redirect_progress_to_temp(FILE** saved, char** path);

// Ends a capture and drops its lines: closes the capture file, removes it,
// frees *path (set to null) and makes saved current again. 0.
int discard_temp_progress(FILE* saved, char** path);

// Ends a capture and appends its lines, unchanged and in order, to saved,
// which becomes current again and is flushed; the file is removed and *path
// freed (set to null). 0.
int append_temp_progress(FILE* saved, char** path);

// Empties the capture file behind *stream and goes on writing to it: *stream
// is closed, path opened again for writing and stored in *stream (and made the
// progress stream when *stream was the current one). 0; -1 when the file
// cannot be opened again (*stream null, the progress stream then null too
// when it was the one closed).
int truncate_temp_progress(FILE** stream, const char* path);

#endif
