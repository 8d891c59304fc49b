// The 20 numbered file channels: a list of records built at run start, the
// lookup that makes one current, the release of them all at run end, and
// the byte-level channel commands on the files they hold.
#include "runtime/core/files.h"

#include <climits>

#include "runtime/core/alloc.h"
#include "runtime/core/counted_list.h"
#include "runtime/core/dos_services.h"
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

int find_open_channel(int32_t n) {
    if (!file_file(n)) return kOutOfRange;
    if (!cur_channel->file) return kFileNotOpen;
    return kOk;
}

namespace {

// A host file offset as a program's 32-bit integer (clamped, never wrapped).
int32_t offset_to_int32(long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Open a DOS file in one of the channel modes; nullptr when it does not open.
FILE* open_in_mode(const char* name, int32_t mode) {
    if (mode == kOpenAppend) return open_dos_file(name, "ab+");
    if (mode == kOpenCreate) return open_dos_file(name, "wb+");
    FILE* f = open_dos_file(name, "rb+");
    return f ? f : open_dos_file(name, "rb");
}

}  // namespace

int channel_open(int32_t n, int32_t mode, const char* name) {
    if (mode < kOpenExisting || mode > kOpenAppend) return kOutOfRange;
    if (!file_file(n)) return kOutOfRange;
    if (cur_channel->file) return kFileAlreadyOpen;
    FILE* f = open_in_mode(name, mode);
    if (!f) return kCannotOpenFile;
    cur_channel->file = f;
    return kOk;
}

int channel_close(int32_t n) {
    if (int s = find_open_channel(n)) return s;
    std::fclose(cur_channel->file);
    cur_channel->file = nullptr;
    return kOk;
}

int channel_length(int32_t n, int32_t* length) {
    if (int s = find_open_channel(n)) return s;
    FILE* f = cur_channel->file;
    long pos = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    long len = std::ftell(f);
    if (pos >= 0) std::fseek(f, pos, SEEK_SET);
    *length = offset_to_int32(len);
    return kOk;
}

int channel_position(int32_t n, int32_t* position) {
    if (int s = find_open_channel(n)) return s;
    *position = offset_to_int32(std::ftell(cur_channel->file));
    return kOk;
}

int channel_get(int32_t n, int32_t* byte) {
    if (int s = find_open_channel(n)) return s;
    int c = std::fgetc(cur_channel->file);
    *byte = c == EOF ? -1 : c;
    return kOk;
}

int channel_put(int32_t n, int32_t byte) {
    if (int s = find_open_channel(n)) return s;
    return std::fputc(byte & 0xFF, cur_channel->file) == EOF ? kFileIoError : kOk;
}

int channel_eof(int32_t n, int32_t* eof) {
    if (int s = find_open_channel(n)) return s;
    *eof = std::feof(cur_channel->file) ? -1 : 0;
    return kOk;
}

int channel_seek(int32_t n, int32_t position) {
    if (int s = find_open_channel(n)) return s;
    return std::fseek(cur_channel->file, position, SEEK_SET) != 0 ? kSetLocFailed : kOk;
}

int32_t last_free_channel() {
    int32_t last = -1;
    for (FileChannel* c = file_channels; c; c = c->link)
        if (!c->file) last = c->number;
    return last;
}
