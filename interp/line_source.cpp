// The line sources of a compile: a source file or a text in memory, each with
// the include files opened on top of it, read in DOS text mode.
#include "interp/line_source.h"

#include "platform/dos_file.h"

namespace {

// The byte that ends a text file in DOS text mode.
constexpr int kCtrlZ = 0x1A;

}  // namespace

LineSource::~LineSource() {
    while (!includes_.empty()) close_include();
}

// From the innermost include file, else from the main text.
int LineSource::read_char() { return includes_.empty() ? read_main_char() : read_file_char(includes_.back()); }

// Open the include file by its DOS name, for reading as it is written.
bool LineSource::open_include(const char* name) {
    FILE* f = dos_fopen(name, "rb");
    if (!f) return false;
    includes_.push_back(f);
    return true;
}

void LineSource::close_include() {
    if (includes_.empty()) return;
    std::fclose(includes_.back());
    includes_.pop_back();
}

// CR before LF is dropped; Ctrl-Z ends the file, so nothing after it is read.
int LineSource::read_file_char(FILE* f) {
    int c = std::getc(f);
    if (c == '\r') {
        int d = std::getc(f);
        if (d == '\n') return '\n';
        if (d != EOF) std::ungetc(d, f);
        return '\r';
    }
    if (c == kCtrlZ) {
        std::fseek(f, 0, SEEK_END);
        return EOF;
    }
    return c;
}

FileLineSource::FileLineSource(const char* file_name) : name_(file_name) {}

FileLineSource::~FileLineSource() { close(); }

bool FileLineSource::open() {
    close();
    file_ = dos_fopen(name_.c_str(), "rb");
    return file_ != nullptr;
}

void FileLineSource::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

int FileLineSource::read_main_char() { return file_ ? read_file_char(file_) : EOF; }

MemoryLineSource::MemoryLineSource(const char* name, std::string_view text) : name_(name), text_(text) {}

bool MemoryLineSource::open() {
    pos_ = 0;
    return true;
}

void MemoryLineSource::close() { pos_ = text_.size(); }

// The same text-mode rules as for a file: CR before LF is dropped, Ctrl-Z
// ends the text.
int MemoryLineSource::read_main_char() {
    if (pos_ >= text_.size()) return EOF;
    const auto c = static_cast<unsigned char>(text_[pos_++]);
    if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') {
        ++pos_;
        return '\n';
    }
    if (c == kCtrlZ) {
        pos_ = text_.size();
        return EOF;
    }
    return c;
}
