/*
 * Holds popup requests in a double-ended wait list and opens them one by one from its front.
 * Register and Restore add an entry and start the OpenFromQueue routine, which asks ShouldOpen
 * each frame until it agrees and then calls OpenFront. A popup the active panel does not allow
 * stops the routine until PanelOnOpened starts it again; unfinished panel animations put the open
 * off until OnAllPanelAnimationsFinished. ContentClosed starts the routine after a close, which
 * keeps the list moving. Open skips the list and goes straight to OpenEntry.
 */
#include "navigation/managers/PopupManager.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/RecordSettings.h"
#include "engine/routines/Routine.h"
#include "engine/ui/Canvas.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/RoutineKind.h"
#include "foundation/singleton/DictionarySettings.h"
#include "navigation/Nav.h"
#include "navigation/managers/PanelManager.h"
#include "navigation/views/IPanelAnimationsHandler.h"

namespace Engine {

// A list of strings, written as the list itself or as {"List": [...]}.
template <>
struct SettingReader<KorvexNavigation::ListContainer> {
    // The kind of the value decides the form: whatever is not a list goes to the record reader,
    // and its error, if there is one, is returned unchanged.
    static SettingError Read(const Value& v, const BuildContext& ctx,
                             KorvexNavigation::ListContainer& out) {
        using KorvexNavigation::ListContainer;
        if (v.IsList()) return SettingReader<std::vector<std::string>>::Read(v, ctx, out.List);
        return ReadRecord(
            v, ctx, out,
            RecordMember<ListContainer, std::vector<std::string>>{"List", &ListContainer::List});
    }
};

}  // namespace Engine

namespace KorvexNavigation {

using KorvexCoroutine::CoroutineController;
using Models::NavigationType;
using Models::PopupParams;

void PopupManager::RegisterSettings(Engine::ComponentTypeBuilder<PopupManager> type) {
    ContentManagerBase::RegisterSettings(type.AsBase<ContentManagerBase>());
    type.Field("ShouldOpenPopup", &PopupManager::ShouldOpenPopup)
        .Field("_panelBlackListDictionary", &PopupManager::_panelBlackListDictionary)
        .Field("_noDuplicateList", &PopupManager::_noDuplicateList);
}

void PopupManager::Register(const std::string& contentType, NavigationType navigationType) {
    Register(std::make_shared<PopupParams>(contentType, navigationType, false, true));
}

// Takes shared ownership of the record and may change its NavigationType, which a caller that kept
// the record will see.
void PopupManager::Register(std::shared_ptr<PopupParams> popupToBeOpened) {
    if (!popupToBeOpened) {
        Log.Error("Content Params could NOT be found!");
        return;
    }
    Log.Debug("REGISTER POPUP: " + popupToBeOpened->ToString());
    const std::string& contentType = popupToBeOpened->ContentType;
    // Only types named in _noDuplicateList are limited to one; the others may wait several times
    // over. The check comes before the event, so a discarded request raises nothing.
    if (_noDuplicateList.Contains(contentType) &&
        (CompareActiveContentType(contentType) || ExistsInQueue(contentType))) {
        Log.Error("Same content with type " + contentType + " exists in queue. Discarding...");
        return;
    }
    // Raised before the entry is added, so a listener that reads WaitList does not find it there
    // yet.
    IncomingPopupScreen.Raise();
    // ShouldOpen judges the entry already at the front, not the new one. With A and B waiting and
    // a Queue request C that the active panel does not allow, C becomes Stack and the list runs C,
    // A, B. This also brings a force-shown C to the front, the one place where ShouldOpen looks at
    // ForceShow.
    if (IsBlacklisted(popupToBeOpened.get()) || !ShouldOpen(false)) {
        popupToBeOpened->NavigationType = NavigationType::Stack;
    }
    if (popupToBeOpened->NavigationType == NavigationType::Stack) {
        _waitStackQueue.Push(ViewInfo::CreateOpenInfo(std::move(popupToBeOpened)));
    } else {
        _waitStackQueue.Enqueue(ViewInfo::CreateOpenInfo(std::move(popupToBeOpened)));
    }
    StartOpenFromQueue(false);
}

// True means the restore was queued, not that the popup is showing. _noDuplicateList is not
// consulted here, but the routine still applies the panel's allowed list before opening.
bool PopupManager::Restore(const std::string& contentType, std::any restoreArgs) {
    if (!FindPopupView(contentType)) {
        Log.Error("Content Definition could NOT be found!");
        return false;
    }
    ViewInfo entry = ViewInfo::CreateRestoreInfo(*this, contentType, std::move(restoreArgs));
    if (!entry.Params) {
        Log.Error("ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT ALLOWED!");
        return false;
    }
    Log.Debug("REGISTER POPUP FOR RESTORE: " + entry.Params->ToString());
    IncomingPopupScreen.Raise();
    _waitStackQueue.Push(std::move(entry));
    StartOpenFromQueue(false);
    return true;
}

bool PopupManager::ExistsInQueue(const std::string& contentType) const {
    for (const ViewInfo& entry : _waitStackQueue) {
        if (entry.Params && entry.Params->ContentType == contentType) return true;
    }
    return false;
}

// The dictionary lists what is allowed, so the test is negated. With MainMenuPanel mapped to
// UpdateRequiredPopup alone, any other popup is held back over that panel. A panel with an empty
// list holds back every popup, one without an entry holds back none, and neither does having no
// active panel.
bool PopupManager::IsBlacklisted(const PopupParams* popupParams) const {
    if (!popupParams) return false;
    PanelManager* panels = Nav::Panel();
    PanelView* panel = panels ? panels->ActivePanelView() : nullptr;
    if (!panel) return false;
    // Read in place: the wait-list routine asks every frame while a popup waits.
    for (const auto& [panelType, allowed] : _panelBlackListDictionary) {
        if (panelType == panel->ContentType) return !allowed.Contains(popupParams->ContentType);
    }
    return false;
}

// Answers whether the front entry may open now. Passing true also has a side effect: when the
// panel's list is the obstacle, the routine is stopped and the next panel open awaited. Register
// passes false to ask without that effect.
bool PopupManager::ShouldOpen(bool shouldRegisterForPanelOpen) {
    const ViewInfo* front = _waitStackQueue.PeekStack();
    // A force-shown front entry passes both panel checks below, but not the ShouldOpenPopup
    // switch. It still cannot replace an active popup, because OpenFront returns when there is
    // one.
    if (ShouldOpenPopup && front && front->Params->ForceShow) return true;
    // An active popup that the current panel does not allow holds back the whole list, whatever is
    // at the front.
    if (PopupView* active = ActivePopupView()) {
        auto* activeParams = dynamic_cast<const PopupParams*>(active->Params().get());
        if (IsBlacklisted(activeParams)) {
            if (shouldRegisterForPanelOpen) WaitForNextPanel();
            return false;
        }
    }
    // An empty list still counts as ready, so that the routine reaches OpenFront and
    // AllPopupsClosed can be raised.
    if (!front) return ShouldOpenPopup;
    const bool heldBack = IsBlacklisted(front->Params.get());
    if (heldBack && shouldRegisterForPanelOpen) {
        WaitForNextPanel();
        return false;
    }
    return ShouldOpenPopup && !heldBack;
}

// Swaps polling for an event: the routine stops and PanelOnOpened starts it again. Dropping the
// old connection first leaves a single subscription however often this is called. When the routine
// itself asked through ShouldOpen(true), it is the one being stopped.
void PopupManager::WaitForNextPanel() {
    _panelOpened.Disconnect();
    if (PanelManager* panels = Nav::Panel())
        _panelOpened = panels->Opened.Connect(this, &PopupManager::PanelOnOpened);
    StopOpenFromQueue();
}

void PopupManager::PanelOnOpened(const std::string& /*contentType*/) {
    _panelOpened.Disconnect();
    StartOpenFromQueue(false);
}

Engine::RoutineKind PopupManager::OpenFromQueueKind() {
    return {"PopupManager", "OpenFromQueue"};
}

// The body is static and gets a Ref instead of this, so that a routine outliving the manager can
// notice that it is gone.
Engine::Routine PopupManager::OpenFromQueue(bool skipAnimations) {
    return KorvexCoroutine::WithKind(OpenFromQueueKind(), &PopupManager::OpenFromQueueBody,
                                     Engine::Ref<PopupManager>(this), skipAnimations);
}

Engine::Routine PopupManager::OpenFromQueueBody(Engine::Ref<PopupManager> self,
                                                bool skipAnimations) {
    for (;;) {
        // Fetched again on each pass and after the wait, since the manager may be destroyed while
        // the routine is suspended.
        PopupManager* manager = self.get();
        if (!manager) co_return;
        // The answer is taken before the wait and used after it, so even a popup that is allowed
        // at once opens no sooner than the end of the frame. While ShouldOpenPopup is false, the
        // loop simply asks again every frame.
        const bool ready = manager->ShouldOpen(true);
        co_yield Engine::Wait::EndOfFrame();
        if (ready) break;
    }
    if (PopupManager* manager = self.get()) manager->OpenFront(skipAnimations);
}

void PopupManager::StartOpenFromQueue(bool skipAnimations) {
    CoroutineController::StartCoroutine(OpenFromQueue(skipAnimations), true);
}

void PopupManager::StopOpenFromQueue() {
    const Engine::RoutineKind kind = OpenFromQueueKind();
    // The key joins class and name without a separator, here PopupManagerOpenFromQueue.
    const std::string key = kind.enclosingClass + kind.name;
    if (CoroutineController::IsCoroutineRunning(key)) CoroutineController::StopCoroutine(key);
}

void PopupManager::OpenFront(bool skipAnimations) {
    // The entry stays in the list; ContentClosed starts the routine again once the active popup
    // has gone.
    if (ActivePopupView()) return;
    if (!skipAnimations) {
        PanelManager* panels = Nav::Panel();
        PanelView* panel = panels ? panels->ActivePanelView() : nullptr;
        auto* animations = dynamic_cast<IPanelAnimationsHandler*>(panel);
        // Nothing has been popped yet, so the entry keeps its place while the animations run. A
        // panel that does not implement IPanelAnimationsHandler is not waited for.
        if (animations && !animations->IsAnimationsFinished()) {
            _panelAnimationsFinished = animations->AllAnimationsFinished.Connect(
                this, &PopupManager::OnAllPanelAnimationsFinished);
            return;
        }
    }
    std::optional<ViewInfo> entry = _waitStackQueue.Pop();
    if (!entry) {
        AllPopupsClosed.Raise();
        return;
    }
    ContentBase* opened = entry->Restore ? RestoreEntry(*entry) : OpenEntry(entry->Params);
    // A refused entry is gone from the list; the rest must not wait for another request.
    if (!opened && !ActiveView()) StartOpenFromQueue(false);
}

// Passes true so that the next OpenFront does not check the animations again. ShouldOpen is still
// asked, as the panel may have changed.
void PopupManager::OnAllPanelAnimationsFinished(bool /*isSkipped*/) {
    _panelAnimationsFinished.Disconnect();
    StartOpenFromQueue(true);
}

ContentBase* PopupManager::OpenEntry(const std::shared_ptr<PopupParams>& params) {
    auto* popup = dynamic_cast<PopupView*>(Initialize(params));
    if (!popup) return nullptr;
    // Set before OpenPopup so that the view finds its order in the record. Over a canvas with
    // sorting order 10 it is 15.
    params->SortingOrder = CurrentOrder();
    if (popup->OpenPopup(params)) return popup;
    DropFailedPopup(*popup);
    return nullptr;
}

// Works like OpenEntry, but reuses the record of the popup's last open and hands over the restore
// arguments instead.
ContentBase* PopupManager::RestoreEntry(const ViewInfo& entry) {
    auto* popup = dynamic_cast<PopupView*>(Initialize(entry.Params));
    if (!popup) return nullptr;
    entry.Params->SortingOrder = CurrentOrder();
    if (popup->RestorePopup(entry.RestoreArgs)) return popup;
    DropFailedPopup(*popup);
    return nullptr;
}

void PopupManager::DropFailedPopup(PopupView& popup) {
    // The popup may have reported closed by itself already; otherwise it would stay the
    // active popup for ever and hold every other one back.
    if (ActiveView() != &popup) return;
    Log.Warning("Popup could NOT be opened, closing it: " + popup.ContentType);
    popup.ClosePopupNow();
}

// Neither the panel's list nor ShouldOpenPopup is consulted, since ShouldOpen is not called on
// this path.
ContentBase* PopupManager::Open(const std::string& contentType, NavigationType navigationType) {
    if (PopupView* active = ActivePopupView()) {
        Log.Error(active->ContentType + " is ALREADY opened. Close it or use Register");
        return nullptr;
    }
    return OpenEntry(std::make_shared<PopupParams>(contentType, navigationType, false, true));
}

// With no popup active there is no mismatch to warn about, and the call goes on to Close.
void PopupManager::Close(const std::string& contentType) {
    if (ActivePopupView() && !CompareActiveContentType(contentType)) {
        Log.Warning("Popup is NOT active: " + contentType);
        return;
    }
    Close();
}

void PopupManager::Close() {
    Log.Debug("Closing...");
    PopupView* popup = ActivePopupView();
    // A second request during the closing animation is ignored. The null test matters because
    // _closingView is null too when nothing is closing.
    if (popup && _closingView.get() == popup) {
        Log.Warning("Popup is ALREADY closing: " + popup->ContentType, "Close");
        return;
    }
    ContentManagerBase::Close();
    // Read again, so that the steps below act on whatever the base Close left active.
    popup = ActivePopupView();
    if (!popup) return;
    Log.Warning("Closing active view...", "Close");
    // Marked before ClosePopup because a popup may report closed within that call. Marking it
    // afterwards would leave a stale mark, and the next Close of the same view would be refused.
    _closingView = popup;
    popup->ClosePopup();
}

void PopupManager::CloseNow(const std::string& contentType) {
    if (ActivePopupView() && !CompareActiveContentType(contentType)) {
        Log.Warning("Popup is NOT active: " + contentType);
        return;
    }
    CloseNow();
}

// Does not look at _closingView, so it also works on a popup whose animated close is still under
// way.
void PopupManager::CloseNow() {
    Log.Debug("Closing Now!");
    ContentManagerBase::Close();
    PopupView* popup = ActivePopupView();
    if (!popup) return;
    Log.Warning("Closing active view Now!", "Close");
    popup->ClosePopupNow();
}

void PopupManager::CloseButtonClicked() {
    PopupView* popup = ActivePopupView();
    if (!popup) {
        Log.Error("ActivePopupView is NULL!");
        return;
    }
    popup->CloseButtonClicked();
}

// Clears the closing mark first, so that the same view can be closed again after a later open. The
// routine starts even when nothing waits, which is how AllPopupsClosed comes to be raised after
// the last popup.
void PopupManager::ContentClosed(bool isSuccess) {
    _closingView = nullptr;
    ContentManagerBase::ContentClosed(isSuccess);
    // The callback runs after the next physics step, when the manager may no longer exist; the Ref
    // lets it find out.
    Engine::Ref<PopupManager> self(this);
    CoroutineController::DoAfterFixedUpdate([self] {
        if (PopupManager* manager = self.get()) manager->StartOpenFromQueue(false);
    });
}

// Null both for an unknown content type and for a definition that is not a popup.
PopupView* PopupManager::FindPopupView(const std::string& contentType) const {
    for (const auto& [type, view] : Definitions()) {
        if (type == contentType) return dynamic_cast<PopupView*>(view.get());
    }
    return nullptr;
}

PopupView* PopupManager::GetPopupView(const std::string& contentType) const {
    PopupView* view = FindPopupView(contentType);
    if (!view) Log.Error("Content type " + contentType + " is not defined as a popup!");
    return view;
}

bool PopupManager::AcceptsView(const ContentBase& view) const {
    return dynamic_cast<const PopupView*>(&view) != nullptr;
}

void PopupManager::Start() {
    ContentManagerBase::Start();
    Engine::Canvas* layer = Engine::Canvas::Enclosing(transform());
    // Read once here, so a later change of the canvas order does not reach CurrentOrder. Without
    // an enclosing canvas the base is 0 and popups open at 5.
    _parentOrder = layer ? layer->sortingOrder() : 0;
}

}  // namespace KorvexNavigation
