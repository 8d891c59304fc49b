// The 20 numbered file channels that Print #, Input # and the file commands
// use; shared by the interpreter and the compiled runtime.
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
