// Where a compile reads its source: the main text (a file, or a text held in
// memory) and the include files that the program names, which always come
// from disk. A line source hands out the characters of the text being read in
// DOS text mode; the driver splits them into lines by its own rules, so every
// source gives the same lines for the same bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The characters of the main text and of the include files opened on top of it.
class LineSource {
public:
    virtual ~LineSource();
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // The main text's name, as the reports show it.
    virtual const char* name() const = 0;
    // Start reading the main text from its beginning; false when it cannot be opened.
    virtual bool open() = 0;
    // Stop reading the main text (include files still open stay open).
    virtual void close() = 0;

    // The next character of the innermost include file, or of the main text
    // when none is open, in DOS text mode (CR before LF is dropped, Ctrl-Z
    // ends the text); EOF at the end of that text.
    int read_char();
    // Read from the include file `name` until it ends; false when it cannot be opened.
    bool open_include(const char* name);
    // Close the innermost include file; reading goes on in the text that included it.
    void close_include();

protected:
    LineSource() = default;
    // The next character of the main text, in DOS text mode; EOF at its end.
    virtual int read_main_char() = 0;
    // The next character of an open file, in DOS text mode; EOF at its end.
    static int read_file_char(FILE* f);

private:
    std::vector<FILE*> includes_;  // innermost last
};

// The main text is a source file, opened by its DOS name.
class FileLineSource : public LineSource {
public:
    explicit FileLineSource(const char* file_name);
    ~FileLineSource() override;
    const char* name() const override { return name_.c_str(); }
    bool open() override;
    void close() override;

protected:
    int read_main_char() override;

private:
    std::string name_;
    FILE* file_ = nullptr;
};

// The main text is a block of memory that the caller keeps alive while the
// compile runs; `name` is what the reports call it.
class MemoryLineSource : public LineSource {
public:
    MemoryLineSource(const char* name, std::string_view text);
    const char* name() const override { return name_.c_str(); }
    bool open() override;
    void close() override;

protected:
    int read_main_char() override;

private:
    std::string name_;
    std::string_view text_;
    size_t pos_ = 0;
};
