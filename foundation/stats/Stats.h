#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/platform/DateTime.h"
#include "foundation/stats/BaseStat.h"

// The stat classes. Constructors store their arguments as given; only Set clamps into the range.
namespace Plugins::VelStats {

class BoolStat final : public ValueStat<bool> {
public:
    bool Current;

    explicit BoolStat(bool current) : Current(current) {}
    bool GetValue() const override { return Current; }
    bool SetValue(bool value) override { return Store(Current, value); }
};

// A number kept within [Min, Max] by Set: below Min gives Min, else above Max gives Max.
template <class T>
class RangeStat : public ValueStat<T> {
public:
    T Min;
    T Max;
    T Current;

    RangeStat(T min, T max, T current) : Min(min), Max(max), Current(current) {}
    RangeStat(T min, T max) : RangeStat(min, max, min) {}
    T GetValue() const override { return Current; }
    bool SetValue(T value) override {
        if (value < Min) {
            value = Min;
        } else if (value > Max) {
            value = Max;
        }
        return this->Store(Current, value);
    }
};

class IntStat final : public RangeStat<std::int32_t> {
public:
    using RangeStat::RangeStat;
};

class LongStat final : public RangeStat<std::int64_t> {
public:
    using RangeStat::RangeStat;
};

class FloatStat final : public RangeStat<float> {
public:
    using RangeStat::RangeStat;
};

// A date and time kept as its tick count, within the representable dates.
class DateStat final : public ValueStat<Engine::DateTime> {
public:
    std::int64_t Min = 0;
    std::int64_t Max = Engine::DateTime::MaxTicks;
    std::int64_t Current;

    explicit DateStat(std::int64_t current) : Current(current) {}
    DateStat() : Current(Min) {}
    Engine::DateTime GetValue() const override { return Engine::DateTime(Current); }
    bool SetValue(Engine::DateTime value) override;
};

// Compared ordinally, byte by byte.
class StringStat final : public ValueStat<std::string> {
public:
    std::string Current;

    explicit StringStat(std::string current) : Current(std::move(current)) {}
    std::string GetValue() const override { return Current; }
    bool SetValue(std::string value) override { return Store(Current, std::move(value)); }
};

}  // namespace Plugins::VelStats
