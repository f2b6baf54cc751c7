#pragma once

// The layer collision matrix as the physics worlds read it. Private to engine/physics sources.

#include <cstdint>

namespace Engine::PhysicsDetail {

// The layers that colliders on `layer` meet, as bits (bit n: layer n).
uint32_t MeetingLayers(int layer);
// True when some layer of `a` meets some layer of `b` (both sets of bits).
bool LayersMeet(uint32_t a, uint32_t b);
// Counts the changes to the matrix, so that a world can tell that its pairs are out of date.
uint64_t LayerMatrixVersion();

// Physics sees an object on a layer outside 0..31 (set from code) as on the default layer.
inline int PhysicsLayer(int layer) {
    return layer >= 0 && layer < 32 ? layer : 0;
}

inline uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

}  // namespace Engine::PhysicsDetail
