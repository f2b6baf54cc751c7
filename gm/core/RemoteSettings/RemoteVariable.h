#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "foundation/log/KorLog.h"

namespace KorvexGM::RemoteSettings {

class KorGmRemoteSettings;

// A named value with a local default that the GM remote settings override whenever they
// arrive. A variable with an empty key is a constant.
class RemoteVariable {
public:
    Engine::Event<> ValueUpdated;
    bool IsUpdated = false;
    std::string RemoteKey;

    virtual ~RemoteVariable();
    RemoteVariable(const RemoteVariable&) = delete;
    RemoteVariable& operator=(const RemoteVariable&) = delete;

    virtual std::string ConvertToString() const = 0;
    std::string ToString() const { return ConvertToString(); }
    operator std::string() const { return ConvertToString(); }

protected:
    explicit RemoteVariable(std::string key) : RemoteKey(std::move(key)) {}
    // Takes settings already there and listens for later ones; the kinds call it last in
    // their constructors, once UpdateValue can run.
    void Attach();
    virtual void UpdateValue() = 0;
    KorGmRemoteSettings& Provider() const;

private:
    void TryUpdateValue(bool isSuccess);

    std::weak_ptr<KorGmRemoteSettings> _provider;
    uint64_t _token = 0;
    static inline const KorvexLog::KorLog _log{"RemoteVariable", KorvexLog::DebugLevels::Info};
};

template <class T>
class RemoteValue : public RemoteVariable {
public:
    T DefaultValue;
    T Value;

    const T& Default() const { return DefaultValue; }
    operator T() const { return Value; }

protected:
    RemoteValue(std::string key, T defaultValue)
        : RemoteVariable(std::move(key)),
          DefaultValue(defaultValue),
          Value(std::move(defaultValue)) {}
};

class RemoteBool final : public RemoteValue<bool> {
public:
    RemoteBool(std::string key, bool defaultValue);
    std::string ConvertToString() const override;

private:
    void UpdateValue() override;
};

class RemoteInt final : public RemoteValue<int32_t> {
public:
    RemoteInt(std::string key, int32_t defaultValue);
    std::string ConvertToString() const override;

private:
    void UpdateValue() override;
};

class RemoteFloat final : public RemoteValue<float> {
public:
    RemoteFloat(std::string key, float defaultValue);
    std::string ConvertToString() const override;

private:
    void UpdateValue() override;
};

class RemoteString final : public RemoteValue<std::string> {
public:
    RemoteString(std::string key, std::string defaultValue);
    std::string ConvertToString() const override;

private:
    void UpdateValue() override;
};

}  // namespace KorvexGM::RemoteSettings
