/*
 * Keeps one background object behind the active overlay or popup by moving it between the two
 * roots, and moves listed objects under that background while their content type is active. Awake
 * remembers the original parents and connects to the managers' events, which drive everything
 * afterwards. The opening handlers pass on the type they are given, while the closing handlers
 * read what is still active from the managers.
 */
#include "navigation/managers/BlackenManager.h"

#include "engine/core/ComponentTypes.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/RecordSettings.h"
#include "navigation/Nav.h"

namespace Engine {

// Reads just the object and its content types from the data; OriginalParent is filled in by Awake.
template <>
struct SettingReader<KorvexNavigation::NonBlockedObjectInfo> {
    static SettingError Read(const Value& v, const BuildContext& ctx,
                             KorvexNavigation::NonBlockedObjectInfo& out) {
        using Info = KorvexNavigation::NonBlockedObjectInfo;
        return ReadRecord(
            v, ctx, out, RecordMember<Info, Ref<GameObject>>{"Object", &Info::Object},
            RecordMember<Info, std::vector<std::string>>{"ContentTypes", &Info::ContentTypes});
    }
};

}  // namespace Engine

namespace KorvexNavigation {

namespace {

// Absent, empty and whitespace-only text all count as blank, so the empty string that the
// Active...Type methods return for no view is blank too.
bool IsBlank(const std::optional<std::string>& s) {
    return !s || std::all_of(s->begin(), s->end(),
                             [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

bool Lists(const NonBlockedObjectInfo& info, const std::string& contentType) {
    return std::find(info.ContentTypes.begin(), info.ContentTypes.end(), contentType) !=
           info.ContentTypes.end();
}

}  // namespace

void BlackenManager::RegisterSettings(Engine::ComponentTypeBuilder<BlackenManager> type) {
    type.Field("_popupRoot", &BlackenManager::_popupRoot)
        .Field("_overlayRoot", &BlackenManager::_overlayRoot)
        .Field("_backgroundObject", &BlackenManager::_backgroundObject)
        .Field("_nonBlockedObjects", &BlackenManager::_nonBlockedObjects);
}

// The parents are recorded before the handlers are connected, because HandleElementElevation
// changes them and later needs the originals to put objects back. A manager that is not found is
// simply not listened to.
void BlackenManager::Awake() {
    for (NonBlockedObjectInfo& info : _nonBlockedObjects) {
        Engine::GameObject* o = info.Object.get();
        Engine::Transform* parent = o ? o->transform().parent() : nullptr;
        info.OriginalParent = parent ? &parent->gameObject() : nullptr;
    }
    _overlays = Nav::Overlay();
    _popups = Nav::Popup();
    if (OverlayManager* overlays = _overlays.get()) {
        _listening.push_back(overlays->Opening.Connect(this, &BlackenManager::OverlayOnOpening));
        _listening.push_back(overlays->Closed.Connect(this, &BlackenManager::OverlayOnClosed));
    }
    if (PopupManager* popups = _popups.get()) {
        _listening.push_back(popups->Opening.Connect(this, &BlackenManager::PopupOnOpening));
        _listening.push_back(popups->Closed.Connect(this, &BlackenManager::PopupOnClosed));
        _listening.push_back(
            popups->AllPopupsClosed.Connect(this, &BlackenManager::PopupOnAllPopupsClosed));
    }
}

std::string BlackenManager::ActivePopupType() const {
    PopupManager* popups = _popups.get();
    ContentBase* view = popups ? popups->ActiveView() : nullptr;
    return view ? view->ContentType : std::string();
}

std::string BlackenManager::ActiveOverlayType() const {
    OverlayManager* overlays = _overlays.get();
    ContentBase* view = overlays ? overlays->ActiveView() : nullptr;
    return view ? view->ContentType : std::string();
}

void BlackenManager::ShowBackground(bool show) {
    Engine::GameObject* background = _backgroundObject.get();
    if (background && background->activeSelf() != show) background->SetActive(show);
}

void BlackenManager::MoveBackgroundUnder(Engine::GameObject* root) {
    Engine::GameObject* background = _backgroundObject.get();
    if (!background || !root) return;
    background->transform().SetParent(&root->transform(), true);
    background->transform().SetAsFirstSibling();
}

void BlackenManager::OverlayOnOpening(const std::string& contentType) {
    ShowBackground(true);
    // The type must be passed in: ContentManagerBase raises Opening before it sets the active
    // view, so asking the manager now would not give the new overlay.
    HandleElementElevation({std::nullopt, contentType});
    MoveBackgroundUnder(_overlayRoot.get());
}

void BlackenManager::PopupOnOpening(const std::string& contentType) {
    HandleElementElevation({contentType, std::nullopt});
    // An active overlay keeps the background under its own root. The elevation above still runs in
    // that case, with the overlay taking precedence over the new popup.
    if (_overlays && _overlays->ActiveView()) return;
    ShowBackground(true);
    MoveBackgroundUnder(_popupRoot.get());
}

void BlackenManager::OverlayOnClosed(const std::string& /*contentType*/) {
    // ContentManagerBase clears the active view before it raises Closed, so an empty ViewState
    // describes what remains without the closed overlay.
    HandleElementElevation({});
    if (!_popups || !_popups->ActiveView()) {
        ShowBackground(false);
    } else {
        // A popup is still active beneath the closed overlay, so the background goes back to the
        // popups instead of being hidden.
        MoveBackgroundUnder(_popupRoot.get());
    }
}

// The background is left alone here; hiding it is up to PopupOnAllPopupsClosed.
void BlackenManager::PopupOnClosed(const std::string& /*contentType*/) {
    HandleElementElevation({});
}

void BlackenManager::PopupOnAllPopupsClosed() {
    if (!_overlays || !_overlays->ActiveView()) ShowBackground(false);
}

void BlackenManager::HandleElementElevation(const ViewState& activatingViews) {
    Engine::GameObject* background = _backgroundObject.get();
    for (NonBlockedObjectInfo& info : _nonBlockedObjects) {
        Engine::GameObject* object = info.Object.get();
        if (!object) continue;
        const std::string overlay =
            IsBlank(activatingViews.Overlay) ? ActiveOverlayType() : *activatingViews.Overlay;
        const std::string popup =
            IsBlank(activatingViews.Popup) ? ActivePopupType() : *activatingViews.Popup;
        // An overlay outranks a popup. Take an object that lists only "Shop": with popup "Shop"
        // and no overlay the first test holds and it goes under the background; once an overlay
        // "Loading" opens, the overlay is not blank and not listed, so both tests fail and it
        // returns to its original parent.
        if ((IsBlank(overlay) && Lists(info, popup)) || Lists(info, overlay)) {
            if (background) object->transform().SetParent(&background->transform(), true);
            return;
        }
        // Null when the object had no parent in Awake or that parent is gone; there is then no
        // sibling order to set.
        Engine::GameObject* parent = info.OriginalParent.get();
        object->transform().SetParent(parent ? &parent->transform() : nullptr, true);
        if (parent) object->transform().SetAsFirstSibling();
    }
}

}  // namespace KorvexNavigation
