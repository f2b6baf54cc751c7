/*
 * Holds the state of one open of a view and reports its events. Opening a view stores the
 * parameters, activates the object and raises Opening; derived views call OnOpened and OnClosed
 * when they reach those points. Close here just deactivates, so whoever calls it must see to
 * OnClosed as well.
 */
#include "navigation/views/ContentBase.h"

#include "engine/audio/Audio.h"
#include "engine/core/ComponentTypes.h"

#include "engine/core/GameObject.h"

namespace KorvexNavigation {

namespace {

void PlayClip(const std::string& clip) {
    if (!clip.empty()) Engine::Audio::Play(Engine::Audio::Clip(clip));
}

}  // namespace

void ContentBase::RegisterSettings(Engine::ComponentTypeBuilder<ContentBase> type) {
    type.Field("OpeningAudioClip", &ContentBase::OpeningAudioClip)
        .Field("ClosingAudioClip", &ContentBase::ClosingAudioClip);
}

void ContentBase::Initialize(std::shared_ptr<Models::ContentParams> params) {
    // The parameters must not be null, as the next lines dereference them.
    _params = std::move(params);
    OpenCallback = _params->OpenCallback;
    CloseCallback = _params->CloseCallback;
    ContentType = _params->ContentType;
    _closeReported = false;
}

void ContentBase::Open(std::shared_ptr<Models::ContentParams> params) {
    Initialize(std::move(params));
    InternalActivateContent();
}

void ContentBase::InternalActivateContent() {
    // Cleared here too, because a restored popup is activated without going through Initialize.
    _closeReported = false;
    gameObject().SetActive(true);
    PlayClip(OpeningAudioClip);
    Opening.Raise();
}

void ContentBase::OnOpening() {
    Opening.Raise();
}

void ContentBase::Close() {
    // The active check keeps a second Close from playing the sound again.
    if (gameObject().activeSelf()) PlayClip(ClosingAudioClip);
    gameObject().SetActive(false);
}

void ContentBase::OnOpened() {
    Opened.Raise();
    // The callback may replace itself (a view opened again from inside it).
    if (auto callback = OpenCallback) callback();
}

void ContentBase::OnClosed() {
    if (_closeReported) return;
    // Set before anything is raised, so a handler that calls OnClosed again returns at once. The
    // copied result gives event and callback the same value.
    _closeReported = true;
    const bool isSuccess = IsSuccess;
    Closed.Raise(isSuccess);
    if (auto callback = CloseCallback) callback(isSuccess);
}

}  // namespace KorvexNavigation
