#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "navigation/models/NavigationType.h"

namespace Engine {
class GameObject;
class Image;
}  // namespace Engine

namespace KorvexNavigation::Models {

// What a manager opens a view with. The records are shared: whoever creates one keeps it,
// and the manager and the view hold it for as long as the view is active.
class ContentParams {
public:
    ContentParams() = default;
    explicit ContentParams(std::string contentType) : ContentType(std::move(contentType)) {}
    ContentParams(const ContentParams&) = default;
    ContentParams& operator=(const ContentParams&) = default;
    virtual ~ContentParams() = default;

    // The key under which the view is registered with its manager.
    std::string ContentType;
    // Called once when the view reports that it has opened; may be empty.
    std::function<void()> OpenCallback;
    // Called once when the view reports that it has closed; may be empty.
    std::function<void(bool isSuccess)> CloseCallback;

    // A one-line description for log lines.
    virtual std::string ToString() const;
};

class PanelParams : public ContentParams {
public:
    explicit PanelParams(std::string contentType) : ContentParams(std::move(contentType)) {}

    // For panels that animate a transition; the framework does not read it.
    Engine::Ref<Engine::Image> TransitionImage;

    // A member-by-member copy (the same callbacks and image). Subclasses override it so the
    // copy keeps their class.
    virtual std::shared_ptr<PanelParams> CreateShallowCopy() const;
    std::string ToString() const override;
};

class PopupParams : public ContentParams {
public:
    explicit PopupParams(std::string contentType,
                         Models::NavigationType navigationType = Models::NavigationType::Queue,
                         bool forceShow = false, bool showBackgroundImage = true);

    // Queue waits behind every waiting popup, Stack ahead of them; the popup manager may
    // turn a Queue registration into Stack.
    Models::NavigationType NavigationType;
    // May open where the active panel would hold it back.
    bool ForceShow;
    // Carried for the view; the framework does not act on it.
    bool ShowBackgroundImage;
    // Set by the popup manager just before opening.
    int32_t SortingOrder = 0;

    // Equal when both name the same content type (ordinal); the other fields take no part.
    bool operator==(const PopupParams& other) const;
    // The same, for a record of any class: a different run-time class is never equal.
    bool Equals(const ContentParams* other) const;
    std::size_t GetHashCode() const;
    std::string ToString() const override;
};

class AsyncPopupParams : public PopupParams {
public:
    // Would receive the view's object and a completion callback; accepted and not stored.
    using OpeningAnimation = std::function<void(Engine::GameObject&, std::function<void()>)>;

    explicit AsyncPopupParams(std::string contentType, int32_t waitTimeInSeconds = -1,
                              bool showLoadingOverlay = true,
                              std::optional<std::string> loadingOverlayContentType = std::nullopt,
                              Models::NavigationType navigationType = Models::NavigationType::Queue,
                              const OpeningAnimation& customOpeningAnimation = {},
                              bool forceShow = false);
    // Takes the content type, navigation type and force-show flag of a plain record; its
    // callbacks and sorting order stay behind.
    explicit AsyncPopupParams(const PopupParams& popupParams, int32_t waitTimeInSeconds = -1);

    // How long the content may take to become ready; -1 is no limit.
    int32_t WaitTimeInSeconds = -1;
    // Show a loading overlay while the content is prepared.
    bool ShowLoadingOverlay = true;
    std::string LoadingOverlayContentType = "LoadingOverlay";

    std::string ToString() const override;
};

class OverlayParams : public ContentParams {
public:
    explicit OverlayParams(std::string contentType, bool ignoreCloseButton = false,
                           bool showBackgroundImage = true, bool animationEnabled = true);

    // Carried for the view; the framework does not act on them.
    bool IgnoreCloseButton;
    bool ShowBackgroundImage;
    bool AnimationEnabled;

    std::string ToString() const override;
};

class LoadingOverlayParams : public OverlayParams {
public:
    explicit LoadingOverlayParams(bool animationEnabled = true);
};

}  // namespace KorvexNavigation::Models

template <>
struct std::hash<KorvexNavigation::Models::PopupParams> {
    std::size_t operator()(const KorvexNavigation::Models::PopupParams& p) const {
        return p.GetHashCode();
    }
};
