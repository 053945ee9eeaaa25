// Reads a PNG file back as 0x00RRGGBB pixels, for the capture tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);
