// Test harness: run the built program with arguments, environment and input,
// each test in its own temporary directory.
#pragma once
#include <string>
#include <vector>
#include <utility>

namespace qztest {

// A temporary directory removed with its contents when the object goes.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string file(const std::string &name) const { return path + "/" + name; }
    void write(const std::string &name, const std::string &text) const;
    std::string read(const std::string &name) const;
};

struct RunResult {
    std::string out;     // standard output
    std::string err;     // standard error
    int status = -1;     // exit status, or 128+signal
    bool timed_out = false;
};

struct RunOptions {
    std::vector<std::string> args;                        // after argv[0]
    std::vector<std::pair<std::string, std::string>> env; // added to a clean environment
    std::string input;                                    // standard input text
    std::string cwd;                                      // working directory (default: home)
    std::string program = QZ_BINARY;                      // what to run
    std::string argv0;                                    // argv[0] (default: program)
    int timeout_ms = 20000;
};

// Runs the program without a terminal; HOME is a fresh temporary directory
// unless the options set one.
RunResult run(const RunOptions &opt);

}  // namespace qztest
