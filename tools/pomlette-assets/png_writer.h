#pragma once

#include "picture_source.h"

#include <filesystem>

// Writes the picture as PNG with its bottom-left colour made see-through, for the window icon.
// With an edge length the picture is scaled to a square of that size pixel by pixel (nearest
// neighbour), as the desktop's icon sizes need, so the pixel art keeps its hard edges.
void writeIconPng(const Picture& picture, const std::filesystem::path& path, int edge = 0);
