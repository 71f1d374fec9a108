#include "format/pcg_format.h"

ProgramRecord program_record;
