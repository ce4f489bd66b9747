#pragma once

#include <optional>

#include "tag/field_texts.h"

namespace quillmar::app {

class MainWindowModel;

/// The five tag texts of the edit boxes as they will be written. A character
/// without a code page 932 form is written as "?" only after the user agreed
/// to it for every field that holds one; otherwise nothing, the focus then
/// in the first such field.
std::optional<tag::FieldTexts> TextsToWrite(MainWindowModel& model);

}  // namespace quillmar::app
