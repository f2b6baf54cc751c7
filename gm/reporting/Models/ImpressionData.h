/*
 * Holds ad impression counts in the shape in which they are written as JSON. Each record describes
 * itself through JsonFields, a compile-time tuple pairing a JSON name with a member pointer.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/json/RecordJson.h"

namespace KorvexGM::Models {

// The values are written out, so adding a format in between does not renumber the others.
enum class AdFormat : int32_t {
    None = 0,
    Banner = 1,
    Interstitial = 2,
    RewardedVideo = 3,
    Native = 4
};

// One kind of ad impression counted in a session; its JSON members are the one-letter names.
struct ImpressionData {
    // An unset optional is distinct from an empty string.
    std::optional<std::string> AdNetwork;        // "n"
    std::optional<std::string> AdGroupType;      // "g"
    std::optional<std::string> AdUnitFormat;     // "f"
    int32_t WatchCount = 0;                      // "c"
    float AdRevenue = 0;                         // "r"
    std::optional<std::string> MopubSdkVersion;  // "v"

    static constexpr auto JsonFields() {
        using KorvexUtils::RecordJson::Field;
        // A member added to the struct has no JSON form until it is also listed here.
        return std::tuple{Field{"n", &ImpressionData::AdNetwork},
                          Field{"g", &ImpressionData::AdGroupType},
                          Field{"f", &ImpressionData::AdUnitFormat},
                          Field{"c", &ImpressionData::WatchCount},
                          Field{"r", &ImpressionData::AdRevenue},
                          Field{"v", &ImpressionData::MopubSdkVersion}};
    }
};

// Wraps the list so that the JSON root is an object with one named member, not a bare array.
struct ImpressionDataContainer {
    std::vector<ImpressionData> impressionDataList;

    static constexpr auto JsonFields() {
        using KorvexUtils::RecordJson::Field;
        return std::tuple{
            Field{"impressionDataList", &ImpressionDataContainer::impressionDataList}};
    }
};

}  // namespace KorvexGM::Models
