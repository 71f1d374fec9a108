#include "format/pcg_format.h"

namespace pcgdump {

ProgramRecord program_record;

}  // namespace pcgdump
