/*
 * Keeps one process-wide table of which object layers meet: 32 rows of 32 bits, where bit j of row
 * i stands for the pair i, j. IgnoreLayerCollision writes a pair into both rows, so either row
 * gives the same answer, and raises the version only when the pair's state changes.
 */
#include <array>
#include <string>

#include "engine/physics/Physics.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

struct Matrix {
    std::array<uint32_t, 32> meets;
    uint64_t version = 0;
    Matrix() { meets.fill(~0u); }
};

Matrix& TheMatrix() {
    static Matrix matrix;
    return matrix;
}

bool Valid(int layer1, int layer2, const char* caller) {
    if (layer1 >= 0 && layer1 < 32 && layer2 >= 0 && layer2 < 32) return true;
    Log::Error(std::string("Physics::") + caller + ": layers are 0..31, got " +
               std::to_string(layer1) + " and " + std::to_string(layer2));
    return false;
}

}  // namespace

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!Valid(layer1, layer2, "IgnoreLayerCollision")) return;
    if (GetIgnoreLayerCollision(layer1, layer2) == ignore) return;
    Matrix& m = TheMatrix();
    auto& a = m.meets[static_cast<size_t>(layer1)];
    auto& b = m.meets[static_cast<size_t>(layer2)];
    if (ignore) {
        // Ignoring 3 and 5 clears bit 5 of row 3 and bit 3 of row 5; for equal layers both lines
        // clear the same bit.
        a &= ~(1u << layer2);
        b &= ~(1u << layer1);
    } else {
        a |= 1u << layer2;
        b |= 1u << layer1;
    }
    ++m.version;
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (!Valid(layer1, layer2, "GetIgnoreLayerCollision")) return false;
    return ((TheMatrix().meets[static_cast<size_t>(layer1)] >> layer2) & 1u) == 0;
}

namespace PhysicsDetail {

uint32_t MeetingLayers(int layer) {
    return layer >= 0 && layer < 32 ? TheMatrix().meets[static_cast<size_t>(layer)] : 0u;
}

bool LayersMeet(uint32_t a, uint32_t b) {
    // Shifting `a` ends the loop after its highest set bit: a = 4 runs through layers 0 to 2 and
    // looks up row 2 alone.
    for (int layer = 0; a != 0; ++layer, a >>= 1) {
        if ((a & 1u) && (MeetingLayers(layer) & b)) return true;
    }
    return false;
}

uint64_t LayerMatrixVersion() {
    return TheMatrix().version;
}

}  // namespace PhysicsDetail

}  // namespace Engine
