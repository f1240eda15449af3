#pragma once

#include "picture_source.h"

#include <filesystem>

// Writes the picture as PNG with its bottom-left colour made see-through, for the window icon.
void writeIconPng(const Picture& picture, const std::filesystem::path& path);
