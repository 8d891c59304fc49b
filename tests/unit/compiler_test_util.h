// Helpers for the compiler's tests: compile a source through the driver (from
// memory or from a file) and read back the p-code it dumps, or compile lines
// straight into the tables and inspect the records before they are freed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "interp/compiler.h"
#include "interp/ctables.h"
#include "interp/driver.h"
#include "interp/line_source.h"
#include "interp/pcode.h"
#include "runtime/core/alloc.h"

namespace qel_test {

// What a compile through the driver printed and dumped.
struct Compiled {
    std::string report;  // standard output (the compile error or open-block report)
    std::string pcode;   // the dumped p-code without its end byte
    bool dumped = false; // the p-code was written (no error, no open block)
    bool ends_with_end_byte = false;
    int32_t leaked = 0;  // counted allocations left over
};

// A fresh directory under the system's temporary directory.
inline std::string make_temp_dir() {
    char templ[] = "/tmp/qelcompXXXXXX";
    const char* dir = mkdtemp(templ);
    return dir ? std::string(dir) : std::string("/tmp");
}

// Write a file with exactly these bytes.
inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Where compile_source takes the program's text from: straight from memory,
// or from the file prog.qel written beside the include files.
enum class SourceFrom { Memory, File };

// Compile `source` (and the given include files, which are written to disk
// where the compile looks for them) with action 9.
inline Compiled compile_source(const std::string& source, const std::map<std::string, std::string>& files = {},
                               SourceFrom from = SourceFrom::Memory) {
    static const std::string dir = make_temp_dir();
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir)) old_dir[0] = '\0';
    if (from == SourceFrom::File) write_file(dir + "/prog.qel", source);
    for (const auto& [name, text] : files) write_file(dir + "/" + name, text);
    std::remove((dir + "/test.c").c_str());
    EXPECT_EQ(chdir(dir.c_str()), 0);
    MemoryLineSource memory("prog.qel", source);
    FileLineSource file("prog.qel");
    LineSource& lines = from == SourceFrom::File ? static_cast<LineSource&>(file) : memory;
    const int32_t before = malfreecntr;
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    compile_and_run(lines, 9, 1, 0, nullptr);
    std::fflush(stdout);
    Compiled c;
    c.report = testing::internal::GetCapturedStdout();
    c.leaked = malfreecntr - before;
    std::ifstream in("test.c", std::ios::binary);
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        c.pcode = ss.str();
        c.dumped = true;
        if (!c.pcode.empty() && c.pcode.back() == '\0') {
            c.ends_with_end_byte = true;
            c.pcode.pop_back();
        }
    }
    for (const auto& [name, text] : files) std::remove((dir + "/" + name).c_str());
    if (from == SourceFrom::File) std::remove((dir + "/prog.qel").c_str());
    if (old_dir[0]) {
        EXPECT_EQ(chdir(old_dir), 0);
    }
    return c;
}

// Compiles lines the way the driver does (preprocess, line marker,
// statements separated by ':'), keeping every table until TearDown, so a
// test can look at the records the compiler left for the engine.
struct LineCompiler : testing::Test {
    int32_t before = 0;

    void SetUp() override {
        before = malfreecntr;
        reset_data_start();
        clear_param_names();
        free_variables();
        line_counter = stmt_offset = 0;
        set_compile_line("");
        in_include = false;
        one_line_if_closed = false;
        ASSERT_EQ(register_sysvariables(), 0);
        ASSERT_EQ(register_sysdefines(), 0);
        ASSERT_EQ(register_sysdeffns(), 0);
    }

    void TearDown() override {
        free_compile_tables();
        EXPECT_EQ(malfreecntr, before) << "compile-time tables leaked";
    }

    // Compile one source line; 0 or the compile error.
    int line(const std::string& text) {
        one_line_if_closed_by_driver = false;
        while (if_top_is_one_line()) {
            emit_byte(op_branch_end);
            pop_if();
            one_line_if_closed = true;
            one_line_if_closed_by_driver = true;
        }
        set_compile_line(text.c_str());
        stmt_offset = 0;
        ++line_counter;
        if (int err = preprocess_line()) return err;
        emit_byte(op_line);
        emit_number(static_cast<uint32_t>(line_counter));
        return compile_statements();
    }

    // Compile several lines; the first error.
    int lines(const std::vector<std::string>& texts) {
        for (const auto& t : texts)
            if (int err = line(t)) return err;
        return 0;
    }

    // The p-code so far.
    std::string pcode() const { return pcode_buf ? std::string(reinterpret_cast<char*>(pcode_buf), pcode_len) : ""; }

    // Position in the p-code just after the first occurrence of `text`.
    int32_t after(const std::string& text) const {
        const auto at = pcode().find(text);
        return at == std::string::npos ? -1 : static_cast<int32_t>(at + text.size());
    }
};

}  // namespace qel_test
