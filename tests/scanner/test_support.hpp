// Scratch directories and captured standard output for the scanner's tests.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dn_common/atomic_file.hpp"
#include "dn_common/checked_writer.hpp"

namespace scanner_test {

// A fresh, empty directory under the system's temporary directory, removed
// with everything in it at the end of the test.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        static std::atomic<int> serial{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() /
                ("scanner_test_" + std::to_string(dn::process_id()) + "_" + std::to_string(stamp) +
                 "_" + std::to_string(serial++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Writes the bytes as they are (binary mode) and returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(path_ / name, std::ios::binary);
        out << bytes;
        return file(name);
    }

private:
    std::filesystem::path path_;
};

// Runs the test's body in another working directory and goes back after it.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& path)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// A checked writer on a file, whose text the test reads back.
class CapturedOutput {
public:
    CapturedOutput() : stream_(std::fopen(dir_.file("stdout.txt").c_str(), "w+")), writer_(stream_)
    {
    }
    ~CapturedOutput()
    {
        if (stream_ != nullptr)
            std::fclose(stream_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    dn::CheckedWriter& writer() { return writer_; }

    std::string text()
    {
        std::fflush(stream_);
        std::rewind(stream_);
        std::string all;
        char block[4096];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, stream_)) > 0)
            all.append(block, got);
        std::fseek(stream_, 0, SEEK_END);
        return all;
    }

private:
    ScratchDirectory dir_;
    std::FILE* stream_;
    dn::CheckedWriter writer_;
};

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path);  // text mode: native line ends read as '\n'
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

}  // namespace scanner_test
