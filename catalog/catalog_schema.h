// The catalogue's schema as written in catalog/schema.sql, which the build makes into a string
// of the binary.
#pragma once

namespace pcgdump {

// The text of schema.sql.
extern const char* const catalogue_schema_sql;

}  // namespace pcgdump
