// A scratch folder and file helpers for the utility tests.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Tovela::Test {

class UtilDir {
public:
    UtilDir() {
        // Shared by every object in the process; together with the process id it keeps folder
        // names apart.
        static std::atomic<int> n{0};
        path_ = (std::filesystem::temp_directory_path() /
                 ("tovela-util-" + std::to_string(::getpid()) + "-" + std::to_string(++n)))
                    .string();
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~UtilDir() {
        std::error_code ec;
        // A test may have taken away rights on the folder itself, and without them its entries
        // can't be listed or deleted. Only the top folder gets them back, not folders inside it.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// Creates missing parent folders and replaces any earlier content; binary mode keeps line ends as
// given.
inline void Put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Gives an empty string when the file can't be opened, so a missing file looks like an empty one.
inline std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace Tovela::Test
