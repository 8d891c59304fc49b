// The 20 numbered file channels: a list of records built at run start, the
// lookup that makes one current, and the release of them all at run end.
#include "runtime/core/files.h"

#include "runtime/core/alloc.h"
#include "runtime/core/counted_list.h"
#include "runtime/core/status.h"

FileChannel* file_channels = nullptr;
FileChannel* cur_channel = nullptr;

// Create the 20 closed channels, numbered 1 to 20 in list order.
int built_file_tree() {
    free_close_files();
    FileChannel** tail = &file_channels;
    for (int32_t n = 1; n <= kFileChannels; ++n) {
        auto* c = static_cast<FileChannel*>(qmalloc(sizeof(FileChannel)));
        if (!c) return 1;
        c->file = nullptr;
        c->number = n;
        c->link = nullptr;
        *tail = c;
        tail = &c->link;
    }
    return 0;
}

// Find channel n and make it current; a number that names no channel leaves none current.
int file_file(int32_t n) {
    for (FileChannel* c = file_channels; c; c = c->link) {
        if (c->number == n) {
            cur_channel = c;
            return 1;
        }
    }
    cur_channel = nullptr;
    return 0;
}

int files_run_start() { return built_file_tree() ? kOutOfMemory : kOk; }
void files_run_end() { free_close_files(); }

// Close every open channel and free the table.
void free_close_files() {
    free_list(file_channels, [](FileChannel* c) {
        if (c->file) std::fclose(c->file);
    });
    cur_channel = nullptr;
}
