// A unit root for the targets that work on files: one temporary folder per
// name prefix (each target has its own), made on first use and removed when
// the program ends. Every call points WREN_ROOT at it, so that targets that
// run one after the other in one program (the regression suite) each find
// their own files whatever ran before; the drive folders a target asks for
// are made when missing. Inputs are written into it as the files the code
// under test opens.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>

namespace wrenfuzz {

namespace detail {

// The roots made so far, by prefix; removed together at exit.
inline std::map<std::string, std::string>& Roots()
{
    static std::map<std::string, std::string> roots;
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            for (const auto& [prefix, root] : Roots())
                std::filesystem::remove_all(root, ignored);
        });
        return true;
    }();
    (void)removedAtExit;
    return roots;
}

} // namespace detail

inline const std::string& FuzzRoot(const char* prefix, std::initializer_list<const char*> folders)
{
    auto& roots = detail::Roots();
    auto found = roots.find(prefix);
    if (found == roots.end()) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        found = roots.emplace(prefix, mkdtemp(pattern.data())).first;
    }
    const std::string& root = found->second;
    setenv("WREN_ROOT", root.c_str(), 1);
    std::error_code ignored;
    for (const char* folder : folders)
        std::filesystem::create_directories(root + "/" + folder, ignored);
    return root;
}

inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace wrenfuzz
