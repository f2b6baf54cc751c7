/*
 * Implements the parameter records that callers hand to the managers and views, together with
 * their log descriptions. Popup records are identified by content type alone, in equality and in
 * hashing, so two equal records may still differ in flags, callbacks and sorting order. An async
 * record is built either from its own arguments or from a plain popup record, which lets
 * AsyncPopupView work with one kind of record whichever it was given.
 */
#include "navigation/models/ContentParams.h"

#include <typeinfo>

#include "navigation/models/CommonContentTypes.h"

namespace KorvexNavigation::Models {

namespace {

const char* YesNo(bool b) {
    return b ? "true" : "false";
}

}  // namespace

const char* ToString(NavigationType type) {
    // Any value other than Stack prints as "Queue".
    return type == NavigationType::Stack ? "Stack" : "Queue";
}

std::string ContentParams::ToString() const {
    return "ContentParams(ContentType: " + ContentType + ")";
}

// Copies as a PanelParams, so a subclass that does not override this gets back a base record
// without its own fields.
std::shared_ptr<PanelParams> PanelParams::CreateShallowCopy() const {
    return std::make_shared<PanelParams>(*this);
}

std::string PanelParams::ToString() const {
    return "PanelParams(ContentType: " + ContentType + ")";
}

PopupParams::PopupParams(std::string contentType, Models::NavigationType navigationType,
                         bool forceShow, bool showBackgroundImage)
    : ContentParams(std::move(contentType)),
      NavigationType(navigationType),
      ForceShow(forceShow),
      ShowBackgroundImage(showBackgroundImage) {}

bool PopupParams::operator==(const PopupParams& other) const {
    return this == &other || ContentType == other.ContentType;
}

bool PopupParams::Equals(const ContentParams* other) const {
    if (!other) return false;
    if (other == this) return true;
    // The run-time classes must match exactly: a PopupParams and an AsyncPopupParams for the same
    // content type are unequal here, although operator== calls them equal. The check also makes
    // the static_cast below valid.
    if (typeid(*other) != typeid(*this)) return false;
    return *this == static_cast<const PopupParams&>(*other);
}

std::size_t PopupParams::GetHashCode() const {
    // Hashes just the field that operator== compares; mixing in another one would give equal
    // records different hashes and break lookups in unordered containers.
    return std::hash<std::string>()(ContentType);
}

std::string PopupParams::ToString() const {
    return "PopupParams(ContentType: " + ContentType +
           ", NavigationType: " + Models::ToString(NavigationType) +
           ", ForceShow: " + YesNo(ForceShow) + ", SortingOrder: " + std::to_string(SortingOrder) +
           ")";
}

AsyncPopupParams::AsyncPopupParams(std::string contentType, int32_t waitTimeInSeconds,
                                   bool showLoadingOverlay,
                                   std::optional<std::string> loadingOverlayContentType,
                                   Models::NavigationType navigationType,
                                   const OpeningAnimation& /*customOpeningAnimation*/,
                                   bool forceShow)
    : PopupParams(std::move(contentType), navigationType, forceShow, true),
      WaitTimeInSeconds(waitTimeInSeconds),
      ShowLoadingOverlay(showLoadingOverlay) {
    // An absent or empty name leaves the member's default, "LoadingOverlay", in place.
    if (loadingOverlayContentType && !loadingOverlayContentType->empty()) {
        LoadingOverlayContentType = std::move(*loadingOverlayContentType);
    }
}

// The loading overlay is always switched on here, with the shared content type. With a wait time
// of -1, as AsyncPopupView passes it, the preparation has no time limit.
AsyncPopupParams::AsyncPopupParams(const PopupParams& popupParams, int32_t waitTimeInSeconds)
    : PopupParams(popupParams.ContentType, popupParams.NavigationType, popupParams.ForceShow, true),
      WaitTimeInSeconds(waitTimeInSeconds),
      ShowLoadingOverlay(true),
      LoadingOverlayContentType(CommonContentTypes::LoadingOverlay) {}

std::string AsyncPopupParams::ToString() const {
    return "AsyncPopupParams(ContentType: " + ContentType +
           ", NavigationType: " + Models::ToString(NavigationType) +
           ", ForceShow: " + YesNo(ForceShow) +
           ", WaitTimeInSeconds: " + std::to_string(WaitTimeInSeconds) +
           ", ShowLoadingOverlay: " + YesNo(ShowLoadingOverlay) +
           ", LoadingOverlayContentType: " + LoadingOverlayContentType + ")";
}

OverlayParams::OverlayParams(std::string contentType, bool ignoreCloseButton,
                             bool showBackgroundImage, bool animationEnabled)
    : ContentParams(std::move(contentType)),
      IgnoreCloseButton(ignoreCloseButton),
      ShowBackgroundImage(showBackgroundImage),
      AnimationEnabled(animationEnabled) {}

std::string OverlayParams::ToString() const {
    return "OverlayParams(ContentType: " + ContentType + ")";
}

// Only the animation is the caller's choice; the close button is not ignored and the background
// image is on.
LoadingOverlayParams::LoadingOverlayParams(bool animationEnabled)
    : OverlayParams(CommonContentTypes::LoadingOverlay, false, true, animationEnabled) {}

}  // namespace KorvexNavigation::Models
