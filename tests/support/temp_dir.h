// temp_dir.h: a fresh temporary directory, removed with its contents when
// the object goes: a test's, a fixture's, or a test process's for its data
// and configuration homes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Creates a uniquely named directory on construction and deletes it with its contents on
// destruction. Tests build paths in it with File or fill files with Write, and Read_File reads any
// file back whole.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnel-test-XXXXXX");
        // mkdtemp replaces the X's in place. On failure path_ stays empty and File returns the
        // bare name.
        char *made = mkdtemp(pattern.data());
        if (made != nullptr) {
            path_ = made;
        }
    }
    ~TempDir() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::string File(const std::string &name) const { return (path_ / name).string(); }
    // Writes `bytes` to the file `name` and returns its path.
    std::string Write(const std::string &name, const std::string &bytes) const {
        std::ofstream out(File(name), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return File(name);
    }

  private:
    std::filesystem::path path_;
};
