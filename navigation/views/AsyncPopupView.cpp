/*
 * Opens a popup in two phases. OpenPopup stores the parameters and starts a wait timer and the
 * content routine while the view stays inactive; when the content routine finishes,
 * OnContentFinished stops the timer, closes the popup's own loading overlay if there is one, and
 * OnLoadingPopupClosed activates the view. Closing during the first phase goes through
 * StopPreparation, which finds both routines by the keys OpenPopup stored. _contentInitialized
 * tells the phases apart.
 */
#include "navigation/views/AsyncPopupView.h"

#include "engine/core/ComponentTypes.h"

#include <typeinfo>

#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/RoutineKind.h"
#include "navigation/Nav.h"

namespace KorvexNavigation {

using KorvexCoroutine::CoroutineController;

namespace {

std::string KeyOf(const Engine::Routine& routine) {
    return routine.Kind().enclosingClass + routine.Kind().name;
}

}  // namespace

void AsyncPopupView::RegisterSettings(Engine::ComponentTypeBuilder<AsyncPopupView> type) {
    PopupView::RegisterSettings(type.AsBase<PopupView>());
}

bool AsyncPopupView::OpenPopup(std::shared_ptr<Models::PopupParams> popupParams) {
    if (!popupParams) {
        _log.Error("Content Params could NOT be found!");
        return false;
    }
    _contentInitialized = false;
    _popupOpened = false;
    auto asyncParams = std::dynamic_pointer_cast<Models::AsyncPopupParams>(popupParams);
    // Plain popup parameters are turned into async ones here, so the code after this line can use
    // _popupParams without a null or type check.
    _popupParams =
        asyncParams ? asyncParams : std::make_shared<Models::AsyncPopupParams>(*popupParams, -1);
    Initialize(_popupParams);
    // The argument is null when the caller passed plain PopupParams, because the cast result is
    // handed over and not _popupParams. An override has to allow for that.
    if (!CheckRequiredConditions(asyncParams.get())) {
        Close();
        return false;
    }
    _loadingOverlayOpened = false;
    if (_popupParams->ShowLoadingOverlay) {
        // Never over another overlay: that one is not ours to cover or to close.
        OverlayManager* overlays = Nav::Overlay();
        if (overlays && !overlays->ActiveOverlayView()) {
            auto loading = std::make_shared<Models::OverlayParams>(
                _popupParams->LoadingOverlayContentType, false, false, false);
            // Stays false when the manager opened nothing, so that later steps do not try to close
            // an overlay this popup does not have.
            _loadingOverlayOpened = overlays->Open(loading) != nullptr;
            _loadingOverlayManager = overlays;
        } else if (overlays) {
            _log.Info("An overlay is already active; " + ContentType +
                      " waits without its loading overlay.");
        }
    }
    // A limit of -1 means no limit, since the current time does not pass MaxValue. With 10, the
    // timer closes the popup at its first check more than ten seconds from now.
    _toBeClosedAt = _popupParams->WaitTimeInSeconds == -1
                        ? Engine::DateTime::MaxValue()
                        : Engine::DateTime::UtcNow().AddSeconds(_popupParams->WaitTimeInSeconds);

    Engine::Routine timer = WaitTimer();
    // The key is read before std::move gives the routine away.
    _waitTimerRoutineKey = KeyOf(timer);
    CoroutineController::StartCoroutine(std::move(timer), false);

    Engine::Routine content = InitializeContent();
    // An override may return an empty routine. Waiting one frame in its place still leads to
    // OnContentFinished, which is what shows the popup.
    if (!content) content = WaitOneFrame();
    // A routine function that gave its routines no kind still gets a key of its own class,
    // instead of the empty key that every such routine would share.
    if (content.Kind().enclosingClass.empty()) {
        content.SetKind({typeid(*this).name(), "InitializeContent"});
    }
    _contentRoutineKey = KeyOf(content);
    // The callback holds a Ref and tests it, because the view may be gone by the time the routine
    // ends.
    Engine::Ref<AsyncPopupView> self(this);
    CoroutineController::StartCoroutine(std::move(content), false, [self](bool isStopped) {
        if (AsyncPopupView* view = self.get()) view->OnContentFinished(isStopped);
    });
    return true;
}

Engine::Routine AsyncPopupView::WaitTimer() {
    return KorvexCoroutine::WithKind(KORVEX_ROUTINE_KIND(AsyncPopupView),
                                     &AsyncPopupView::WaitTimerRoutine,
                                     Engine::Ref<AsyncPopupView>(this));
}

// Static with the Ref passed by value, so the coroutine frame keeps its own copy across
// suspensions. The view is fetched again on each round, as it may disappear during the wait.
Engine::Routine AsyncPopupView::WaitTimerRoutine(Engine::Ref<AsyncPopupView> self) {
    for (;;) {
        AsyncPopupView* view = self.get();
        if (!view) co_return;
        if (view->_toBeClosedAt < Engine::DateTime::UtcNow()) {
            view->_log.Info("Waiting timer has finished. Closing popup!");
            view->ClosePopup();
            co_return;
        }
        co_yield Engine::Wait::RealSeconds(0.1f);
    }
}

Engine::Routine AsyncPopupView::WaitOneFrame() {
    return KorvexCoroutine::WithKind(KORVEX_ROUTINE_KIND(AsyncPopupView),
                                     []() -> Engine::Routine { co_yield nullptr; });
}

Engine::Routine AsyncPopupView::InitializeContent() {
    return WaitOneFrame();
}

bool AsyncPopupView::CheckRequiredConditions(const Models::AsyncPopupParams*) {
    return true;
}

// The key is empty until OpenPopup has started the routine, and a finished routine is no longer
// running; both cases are skipped.
void AsyncPopupView::StopRoutine(const std::string& key) {
    if (!key.empty() && CoroutineController::IsCoroutineRunning(key)) {
        CoroutineController::StopCoroutine(key);
    }
}

bool AsyncPopupView::OwnLoadingOverlayIsActive() const {
    OverlayManager* overlays = _loadingOverlayManager.get();
    // The flag is tested first: it becomes true after OpenPopup has set _popupParams, which makes
    // the dereference in the last operand valid.
    return _loadingOverlayOpened && overlays &&
           overlays->CompareActiveContentType(_popupParams->LoadingOverlayContentType);
}

void AsyncPopupView::OnContentFinished(bool isStopped) {
    if (isStopped) return;
    StopRoutine(_waitTimerRoutineKey);
    // Must be set before the overlay closes, because OnLoadingPopupClosed shows nothing while it
    // is false.
    _contentInitialized = true;
    if (!OwnLoadingOverlayIsActive()) {
        // With no overlay to wait for, the handler is called directly, with the type that passes
        // its own filter.
        OnLoadingPopupClosed(_popupParams->LoadingOverlayContentType);
        return;
    }
    OverlayManager* overlays = _loadingOverlayManager.get();
    // Connected before Close, so that an event raised inside that call is not missed.
    _loadingOverlayClosed = overlays->Closed.Connect(this, &AsyncPopupView::OnLoadingPopupClosed);
    overlays->Close();
}

void AsyncPopupView::OnLoadingPopupClosed(const std::string& contentType) {
    // Another overlay's closing is ignored and the connection stays until the expected type
    // arrives.
    if (contentType != _popupParams->LoadingOverlayContentType) return;
    _loadingOverlayClosed.Disconnect();
    _loadingOverlayOpened = false;
    if (!_contentInitialized) return;
    // The conversion selects the PopupParams overload. A pointer to AsyncPopupParams would convert
    // equally well to the ContentParams overload, making the call ambiguous.
    Open(std::shared_ptr<Models::PopupParams>(_popupParams));
    SetCloseButtonVisibility(false);
    OpeningAnimation();
}

void AsyncPopupView::StopPreparation() {
    // Once the content is ready there is no preparation left to stop, and the popup closes like
    // any other.
    if (_contentInitialized) return;
    StopRoutine(_contentRoutineKey);
    StopRoutine(_waitTimerRoutineKey);
    if (OwnLoadingOverlayIsActive()) _loadingOverlayManager->Close();
    _loadingOverlayOpened = false;
}

void AsyncPopupView::ClosePopup() {
    StopPreparation();
    Close();
    _contentInitialized = false;
}

void AsyncPopupView::ClosePopupNow() {
    StopPreparation();
    _contentInitialized = false;
    PopupView::ClosePopupNow();
}

void AsyncPopupView::OnOpened() {
    ContentBase::OnOpened();
    // Set after Opened and OpenCallback have run, so a click arriving during them is still
    // ignored.
    _popupOpened = true;
}

void AsyncPopupView::CloseButtonClicked() {
    if (!_popupOpened) return;
    PopupView::CloseButtonClicked();
}

}  // namespace KorvexNavigation
