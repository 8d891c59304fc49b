// The layout of the object texture library (.qtt), shared by the engine's
// texture loader and picpack, which writes it: the library header with its
// slot names and mirror flags, the plain form's header, and the picture
// record. It depends on nothing else of the engine, so the tools link it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Sizes of the library's parts.
inline constexpr int32_t kQttHeaderSize = 8;
inline constexpr int32_t kQttPlainHeaderSize = 4;
inline constexpr int32_t kQttNameSize = 10;
inline constexpr int32_t kQttRecordHeader = 18;

// Library header fields: "Qw", a NUL, the version character, then S and F.
inline constexpr size_t kQttSidesAt = 4;
inline constexpr size_t kQttFramesAt = 6;
inline constexpr uint8_t kQttVersion = '1';

// Picture record fields after the 10-byte name.
inline constexpr size_t kQttColLenAt = 10;
inline constexpr size_t kQttColCountAt = 12;
inline constexpr size_t kQttVOriginAt = 14;
inline constexpr size_t kQttHOriginAt = 16;

// A picture record's fields before its pixels; the name is its 10 bytes and a NUL.
struct QttRecordHead {
    char name[kQttNameSize + 1];
    int16_t col_len, col_count, v_origin, h_origin;
};

// True when an image starts with "Qw" and a NUL (the library form).
bool qtt_is_library(const uint8_t* data, size_t size);
// True when an image starts with the plain form's 84, 120, 0.
bool qtt_is_plain(const uint8_t* data, size_t size);
// Where the picture records of a library with S sides and F frames begin.
int64_t qtt_library_records_at(int32_t sides, int32_t frames);
// The fields of the record at `rec`, which holds kQttRecordHeader bytes.
QttRecordHead qtt_read_record_head(const uint8_t* rec);

// Append the library header: "Qw", a NUL, '1', S and F.
void qtt_put_library_header(std::vector<uint8_t>& b, uint16_t sides, uint16_t frames);
// Append the plain form's header: 84, 120, a NUL and '1'.
void qtt_put_plain_header(std::vector<uint8_t>& b);
// Append a picture record: the name in 10 zero-padded bytes, the column
// length, column count and the two origins, then `size` pixel bytes.
void qtt_put_picture(std::vector<uint8_t>& b, const std::string& name, int32_t col_len, int32_t col_count,
                     int32_t v_origin, int32_t h_origin, const uint8_t* pixels, size_t size);
