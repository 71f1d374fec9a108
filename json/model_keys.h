// The keys of the format model's fields and parts in the JSON document, made while compiling
// from the model's names, so that the document lays each down in one move.
#pragma once

#include "format/field_model.h"

namespace pcgdump {

// Writes a field's name as a member's key, as json_key does.
void json_field_key(const Field& field, bool new_line = false);

// Writes a bit field's part's name as a member's key, as json_key does.
void json_part_key(const FieldPart& part);

}  // namespace pcgdump
