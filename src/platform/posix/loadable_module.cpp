/*
 * Loads a shared library with dlopen, keeping either its handle or the error text for the caller,
 * and finds the running program's folder through /proc.
 */
#include "platform/loadable_module.h"

#include <dlfcn.h>
#include <unistd.h>

namespace quillmar::platform {

LoadableModule::LoadableModule(const std::filesystem::path& path) {
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    error_ = why ? why : "it cannot be loaded";
  }
}

void* LoadableModule::Symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

std::filesystem::path ExecutableFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path without an error, so a full buffer counts as failure too.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
  return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n))).parent_path();
}

}  // namespace quillmar::platform
