// Readers and writers of the object texture library's parts. The readers
// look only at bytes the caller has checked are there.
#include "runtime/td/qtt_format.h"

#include <cstring>

#include "runtime/td/le_bytes.h"

// The size test runs first, so an image under 3 bytes gives false without being read. The version
// byte after the NUL is not compared.
bool qtt_is_library(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 'Q' && data[1] == 'w' && data[2] == 0;
}

bool qtt_is_plain(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 84 && data[1] == 120 && data[2] == 0;
}

// Each of the sides x frames slots takes 11 bytes, its name and one more; 8 sides and 4 frames
// give 8 + 11 * 32 = 360. The 64-bit first factor keeps the whole product in 64 bits.
int64_t qtt_library_records_at(int32_t sides, int32_t frames) {
    return kQttHeaderSize + int64_t{kQttNameSize + 1} * sides * frames;
}

QttRecordHead qtt_read_record_head(const uint8_t* rec) {
    QttRecordHead h{};
    std::memcpy(h.name, rec, kQttNameSize);
    // A name that fills all 10 bytes has no NUL of its own in the record.
    h.name[kQttNameSize] = 0;
    // These four fields are signed: bytes FF FF read as -1.
    h.col_len = static_cast<int16_t>(le_s16(rec + kQttColLenAt));
    h.col_count = static_cast<int16_t>(le_s16(rec + kQttColCountAt));
    h.v_origin = static_cast<int16_t>(le_s16(rec + kQttVOriginAt));
    h.h_origin = static_cast<int16_t>(le_s16(rec + kQttHOriginAt));
    return h;
}

void qtt_put_library_header(std::vector<uint8_t>& b, uint16_t sides, uint16_t frames) {
    // These 4 bytes put the sides at offset 4 and the frames at 6, where kQttSidesAt and
    // kQttFramesAt expect them.
    b.insert(b.end(), {'Q', 'w', 0, kQttVersion});
    le_put16(b, sides);
    le_put16(b, frames);
}

void qtt_put_plain_header(std::vector<uint8_t>& b) { b.insert(b.end(), {84, 120, 0, kQttVersion}); }

void qtt_put_picture(std::vector<uint8_t>& b, const std::string& name, int32_t col_len, int32_t col_count,
                     int32_t v_origin, int32_t h_origin, const uint8_t* pixels, size_t size) {
    // The append order sets the offsets: 10 name bytes and four 16-bit fields make the 18 of
    // kQttRecordHeader.
    le_put_name(b, name, kQttNameSize);
    le_put16(b, col_len);
    le_put16(b, col_count);
    le_put16(b, v_origin);
    le_put16(b, h_origin);
    // With a size of 0 the pixel pointer is not used.
    if (size) b.insert(b.end(), pixels, pixels + size);
}
