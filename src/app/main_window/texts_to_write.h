#pragma once

#include <optional>

#include "edit/enter_plan.h"
#include "tag/field_texts.h"

namespace quillmar::app {

class MainWindowModel;

/// The edit boxes' tag texts as an Enter hands them to the edit layer.
edit::EnterRequest EnterRequestOf(const MainWindowModel& model);

/// `request`'s texts as they will be written. A character without a code
/// page 932 form (the plan's `noForm`) is written as "?" only after the user
/// agreed to it for every field that holds one; otherwise nothing, the focus
/// then in the first such field.
std::optional<tag::FieldTexts> TextsToWrite(MainWindowModel& model, const edit::EnterRequest& request,
                                            const std::vector<edit::NoForm>& noForm);

}  // namespace quillmar::app
