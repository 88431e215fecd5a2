// What a camera of the car sees when it shows no picture file: a scene
// drawn by the board. "parking": a wall above a parking bay's asphalt with
// its white bay lines; "street": a street driven along, houses passing and
// the lane's dashes coming closer, drawn for a time on the platform clock
// (the same time gives the same picture, so a manual clock gives the same
// frames every run).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class CameraScene { Parking, Street };

// The scene's name, and the scene of a name.
const char* CameraSceneName(CameraScene scene);
std::optional<CameraScene> CameraSceneNamed(const std::string& name);
// Whether the scene changes with time.
bool CameraSceneMoves(CameraScene scene);

// The scene at the time, width x height 0xRRGGBB pixels, rows top down.
std::vector<std::uint32_t> DrawCameraScene(CameraScene scene, std::uint64_t ms, int width, int height);

} // namespace sim
