// Files of the 3D-data tools on the host. DOS looked names up without
// regard to case, so a file the tools read is opened by its exact name
// first and otherwise by the one entry of its folder whose name matches
// it ignoring case; reads are bounded by the size the reader can use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Open a file for reading as bytes: the exact name, else the entry of its
// folder that matches the last part of the name ignoring case; none when
// neither opens.
FILE* open_for_reading(const std::string& path);

// Read at most `limit` bytes of an open file into `out`; false on a read error.
bool read_bounded(FILE* f, size_t limit, std::vector<uint8_t>* out);
