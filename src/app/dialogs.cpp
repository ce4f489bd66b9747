/*
 * Passes requests for a folder or a file on to the `Prompts` object given by the caller and
 * returns its answer unchanged, keeping no state.
 */
#include "app/dialogs.h"

namespace quillmar::app {

std::u32string BrowseForFolder(platform::Prompts& prompts, const std::u32string& title) {
  return prompts.BrowseForFolder(title);
}

namespace modCmOpen {

std::u32string ShowOpenFileDialog(platform::Prompts& prompts, platform::Window owner, const std::u32string& filter,
                                  const std::u32string& initialFolder) {
  return prompts.ShowOpenFileDialog(owner, filter, initialFolder);
}

}  // namespace modCmOpen

}  // namespace quillmar::app
