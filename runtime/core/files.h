// The 20 numbered file channels that Print #, Input # and the file commands
// use, shared by the interpreter and the compiled runtime, and the channel
// commands over them. Every channel command checks first that a channel of
// that number exists (12 "Out of Range"), then that it has an open file
// (13 "File not Open"), and returns 0 or the status of the first failing
// check, changing nothing then.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int kFileChannels = 20;

struct FileChannel {
    FILE* file;        // the open file, or none
    int32_t number;    // 1 to 20
    FileChannel* link;
};

extern FileChannel* file_channels;  // the table, built at run start
extern FileChannel* cur_channel;       // the channel found last

// Create the 20 closed channels; 0, or 1 when memory runs out.
int built_file_tree();
// Find channel n and make it current; 1 when found, 0 otherwise.
int file_file(int32_t n);
// Close every open channel and free the table.
void free_close_files();

// Run start: the 20 channels made, all closed (0, or 3 when memory runs
// out). Run end: every channel closed and the table freed.
int files_run_start();
void files_run_end();

// Find channel n with an open file and make it current: 0, 12 when no
// channel has that number, 13 when it has no open file.
int find_open_channel(int32_t n);

// ---- Channel commands -------------------------------------------------------

// The open modes of Open: 0 reading and writing an existing file (reading
// only when it cannot be written), 1 created or truncated for reading and
// writing, 2 appending. OpenIn is mode 0 and OpenOut mode 1.
enum ChannelMode : int32_t { kOpenExisting = 0, kOpenCreate = 1, kOpenAppend = 2 };

// Open, OpenIn, OpenOut: open the file `name` on channel n in `mode`: 12 for
// a mode other than 0 to 2 (before the channel is looked at), 12 for no such
// channel, 10 when it already has a file, 11 when the file does not open (a
// directory never does).
int channel_open(int32_t n, int32_t mode, const char* name);
// Close: close the channel's file; the channel is free again.
int channel_close(int32_t n);
// Lof: the file's length in bytes; the position stays where it was.
int channel_length(int32_t n, int32_t* length);
// Loc: the current position from the start of the file.
int channel_position(int32_t n, int32_t* position);
// Get: the next byte, 0 to 255, or -1 at the end of the file.
int channel_get(int32_t n, int32_t* byte);
// Put: write the value's low byte; 14 when the write fails.
int channel_put(int32_t n, int32_t byte);
// Eof: -1 once a read has met the end of the file, else 0.
int channel_eof(int32_t n, int32_t* eof);
// SetLoc: move to `position` from the start; 20 when the seek fails.
int channel_seek(int32_t n, int32_t position);
// FreeFile: the number of the last channel in list order without an open
// file, -1 when every channel is open.
int32_t last_free_channel();
