// The fields the page draws or tabulates by name, found in the field model while the program
// is compiled: a name the model does not hold stops the build.
#pragma once

#include <string_view>

#include "format/field_model.h"

namespace pcgdump {

// Answers the field of this name in a layout; there is no run-time answer for a missing one.
consteval const Field& model_field(const RecordLayout& layout, std::string_view name)
{
    for (const Field& field : layout.fields)
        if (name == field.name) return field;
    throw "the field model has no field of this name";  // NOLINT(*-exception-baseclass)
}

}  // namespace pcgdump
