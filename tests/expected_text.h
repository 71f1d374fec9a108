// Expected report text shared by the end-to-end tests, typed from the report's line formats.
#pragma once

#include <string>

enum class Kind { single, two_oscillators, drum };

// The blocks of a program whose record holds 0 in every byte after its name, under one program
// label; name_column is the name as its ten columns show it (blank for an empty name).
std::string zero_program(const std::string& label, Kind kind,
                         const std::string& name_column = std::string(10, ' '));

// The blocks of a program whose record holds 0xFF in every byte after its name (two
// oscillators), under one program label; name_column as for zero_program.
std::string all_ff_program(const std::string& label, const std::string& name_column);
