#pragma once

#include <filesystem>
#include <string>

namespace quillmar::testing {

/// The source tree's data/ folder: the settings files the program ships with.
std::filesystem::path ShippedDataFolder();
/// The bytes of one shipped settings file.
std::string ShippedFile(const std::string& name);

}  // namespace quillmar::testing
