#include "engine/camera/CameraTypes.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/camera/Camera.h"
#include "engine/camera/IkChain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentTypes.h"
#include "engine/ui/SetterSetting.h"

namespace Engine {

namespace {

constexpr std::array<std::string_view, 3> kSolvers = {"Rotation", "Aim", "TwoBone"};

SettingError SetSolver(IkChain& chain, const Value& v, const BuildContext&) {
    if (v.IsString()) {
        for (size_t i = 0; i < kSolvers.size(); ++i) {
            if (kSolvers[i] == v.AsString()) {
                chain.SetSolver(static_cast<IkChain::Solver>(i));
                return std::nullopt;
            }
        }
    }
    return std::string("expected \"Rotation\", \"Aim\" or \"TwoBone\", got ") +
           (v.IsString() ? "\"" + v.AsString() + "\"" : v.KindName());
}

}  // namespace

void RegisterCameraTypes() {
    ComponentTypes::Register<Camera>("Camera")
        .Custom("fieldOfView", SetterSetting(&Camera::SetFieldOfView))
        .Custom("nearClipPlane", SetterSetting(&Camera::SetNearClipPlane))
        .Custom("farClipPlane", SetterSetting(&Camera::SetFarClipPlane));
    ComponentTypes::Register<VirtualCamera>("VirtualCamera")
        .Custom("Priority", SetterSetting(&VirtualCamera::SetPriority))
        .Custom("Follow", SetterSetting(&VirtualCamera::SetFollow))
        .Custom("LookAt", SetterSetting(&VirtualCamera::SetLookAt))
        .Custom("followOffset", SetterSetting(&VirtualCamera::SetFollowOffset))
        .Custom("fieldOfView", SetterSetting(&VirtualCamera::SetFieldOfView));
    ComponentTypes::Register<IkChain>("IkChain")
        .Custom("target", SetterSetting(&IkChain::SetTarget))
        .Custom("weight", SetterSetting(&IkChain::SetWeight))
        .Custom("solver", SetSolver)
        .Custom("bones", SetterSetting(&IkChain::SetBones))
        .Custom("pole", SetterSetting(&IkChain::SetPole));
}

}  // namespace Engine
