// The unit's generated pictures put under a test's own unit root, folder by
// folder of "NAND/Wren/Images": hard-linked where the file system allows it
// (they are only read), else copied. A folder the build did not generate is
// passed over; a folder put there before is brought up to date.
#pragma once

#include "tests/common/TestPaths.h"

#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <system_error>

namespace unitpictures {

inline void Put(const std::string& root, std::span<const char* const> folders)
{
    namespace fs = std::filesystem;
    for (const char* folder : folders) {
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images" / folder;
        const fs::path to = fs::path(root) / "NAND" / "Wren" / "Images" / folder;
        if (!fs::exists(from))
            continue;
        fs::create_directories(to.parent_path());
        std::error_code linked;
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, linked);
        if (linked)
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

inline void Put(const std::string& root, std::initializer_list<const char*> folders)
{
    Put(root, std::span<const char* const>(folders.begin(), folders.size()));
}

} // namespace unitpictures
