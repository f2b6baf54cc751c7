#include "engine/camera/CameraTypes.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/camera/Camera.h"
#include "engine/camera/IkChain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentTypes.h"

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
        .Setter("fieldOfView", &Camera::SetFieldOfView)
        .Setter("nearClipPlane", &Camera::SetNearClipPlane)
        .Setter("farClipPlane", &Camera::SetFarClipPlane);
    ComponentTypes::Register<VirtualCamera>("VirtualCamera")
        .Setter("Priority", &VirtualCamera::SetPriority)
        .Setter("Follow", &VirtualCamera::SetFollow)
        .Setter("LookAt", &VirtualCamera::SetLookAt)
        .Setter("followOffset", &VirtualCamera::SetFollowOffset)
        .Setter("fieldOfView", &VirtualCamera::SetFieldOfView);
    ComponentTypes::Register<IkChain>("IkChain")
        .Setter("target", &IkChain::SetTarget)
        .Setter("weight", &IkChain::SetWeight)
        .Custom("solver", SetSolver)
        .Setter("bones", &IkChain::SetBones)
        .Setter("pole", &IkChain::SetPole);
}

}  // namespace Engine
