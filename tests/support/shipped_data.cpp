/*
 * Finds the shipped settings files through the compile-time QUILLMAR_DATA_DIR and reads them
 * unchanged.
 */
#include "support/shipped_data.h"

#include "support/files_fixture.h"

namespace quillmar::testing {

std::filesystem::path ShippedDataFolder() { return QUILLMAR_DATA_DIR; }

std::string ShippedFile(const std::string& name) { return ReadFile(ShippedDataFolder() / name); }

}  // namespace quillmar::testing
