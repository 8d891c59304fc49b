// Running the 3D-data tools as programs in a scratch directory: the exit
// status and what they print on standard output and standard error, with
// helpers that write the fixture files and read back what the tools wrote.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tooltest {

// What a run of a tool gave.
struct Ran {
    int status;  // the exit status, -1 when the program did not exit
    std::string out, err;
};

// The bytes of a file ("" when it does not open).
inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
inline std::string read_text(const std::string& path) {
    const std::vector<uint8_t> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

// Write bytes as a file.
inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Run `program` with `args` in the directory `cwd`, QEL_PICDIR unset
// unless `env` sets it (a value of "" unsets a variable).
inline Ran run_tool(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                    const std::map<std::string, std::string>& env = {}) {
    char out_tmpl[] = "/tmp/qel_tool_out_XXXXXX";
    char err_tmpl[] = "/tmp/qel_tool_err_XXXXXX";
    const int out_fd = mkstemp(out_tmpl), err_fd = mkstemp(err_tmpl);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        unsetenv("QEL_PICDIR");
        for (const auto& [k, v] : env) {
            if (v.empty())
                unsetenv(k.c_str());
            else
                setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(out_fd);
    close(err_fd);
    Ran r{WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, read_text(out_tmpl), read_text(err_tmpl)};
    unlink(out_tmpl);
    unlink(err_tmpl);
    return r;
}

// A test with a scratch directory of its own.
struct ScratchDir : testing::Test {
    std::filesystem::path dir;

    void SetUp() override {
        char tmpl[] = "/tmp/qel_tools_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The full name of a file of the scratch directory.
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Write a file of the scratch directory; its full name.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        write_bytes(path(name), bytes);
        return path(name);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
    // Run a tool in the scratch directory.
    Ran run(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env = {}) const {
        return run_tool(program, args, dir.string(), env);
    }
};

// Little-endian fields of a file's bytes, for checks at the offsets a layout gives.
inline int32_t s16_at(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)));
}
inline int32_t s32_at(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
                                uint32_t(b.at(at + 3)) << 24);
}
// The text of a NUL-padded name field of `width` bytes.
inline std::string name_at(const std::vector<uint8_t>& b, size_t at, size_t width) {
    std::string s;
    for (size_t i = 0; i < width && b.at(at + i); ++i) s.push_back(static_cast<char>(b.at(at + i)));
    return s;
}

// Test writers of little-endian fields.
inline void put16(std::vector<uint8_t>& b, int32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// A name in a NUL-padded field of `width` bytes (cut to fit).
inline void put_field(std::vector<uint8_t>& b, const std::string& name, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

}  // namespace tooltest
