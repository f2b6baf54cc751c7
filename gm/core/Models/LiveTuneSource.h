/*
 * Defines a three-way source tag stored as int32_t, None being zero.
 */
#pragma once

#include <cstdint>

namespace KorvexGM::Models {

enum class LiveTuneSource : int32_t { None = 0, Remote = 1, Runtime = 2 };

}  // namespace KorvexGM::Models
