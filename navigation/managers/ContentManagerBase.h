#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "foundation/log/KorLog.h"
#include "foundation/singleton/SerializableDictionary.h"
#include "navigation/models/ContentParams.h"
#include "navigation/views/ContentBase.h"

namespace KorvexNavigation {

// Content type -> view.
using ContentDefinitionDictionary =
    KorvexUtils::SerializableDictionary<std::string, Engine::Ref<ContentBase>>;
// UI variation name -> its view definitions.
using UiVariationsDictionary =
    KorvexUtils::SerializableDictionary<std::string, ContentDefinitionDictionary>;

// The base of the panel, popup and overlay managers: the registry of views by content type,
// the one active view, and manager-level events carrying the content type. Views are scene
// objects listed in the definitions; the manager never creates them.
class ContentManagerBase : public Engine::Component {
public:
    static constexpr const char* DefaultVariation = "Default";

    // Sets of view definitions, one per UI variation; "Default" is the one in use.
    UiVariationsDictionary Variations;

    Engine::Event<const std::string&> Opening;
    Engine::Event<const std::string&> Opened;
    Engine::Event<const std::string&> Closing;
    Engine::Event<const std::string&> Closed;
    Engine::Event<const std::string&> ActiveViewChanged;

    ContentManagerBase();

    // The parameters and the view of the current open; null when nothing is active.
    const std::shared_ptr<Models::ContentParams>& ActiveParams() const { return _activeParams; }
    ContentBase* ActiveView() const { return _activeView.get(); }

    // The "Default" variation's definitions (empty, after an error, when it is missing).
    const ContentDefinitionDictionary& Definitions() const;
    // Registers a view at run time; an existing content type is kept.
    void AddDefinition(const std::string& contentType, ContentBase* content,
                       const std::string& variation = DefaultVariation);
    // The view registered for view class T, or null (with an error) when there is none.
    template <class T>
    T* GetDefinition() const {
        return dynamic_cast<T*>(FindDefinitionByClass(typeid(T)));
    }

    // Makes the view of params the active one and listens to its reports; it neither opens
    // the view nor looks for another active one. Null, with an error, for absent parameters
    // or an unknown content type.
    virtual ContentBase* Initialize(std::shared_ptr<Models::ContentParams> params);
    // Raises Closing for the active view; the concrete managers then close it.
    virtual void Close();
    // Closes the active view and runs onClosed after the next physics step (at once when
    // nothing is active). A pending follow-up is replaced.
    void CloseAndDo(std::function<void()> onClosed);
    bool CompareActiveContentType(const std::string& contentType) const;

    // Listeners of the active view's Opened and Closed.
    virtual void ContentOpened();
    virtual void ContentClosed(bool isSuccess);

    // The settings every manager has; the concrete managers add them through AsBase.
    static void RegisterSettings(Engine::ComponentTypeBuilder<ContentManagerBase> type);

    // Records the class of every defined view.
    void Start() override;

protected:
    // True when params would pass Initialize (logs the same errors when not).
    bool CanInitialize(const Models::ContentParams* params) const;
    // Called by Start for each definition; false drops it with a message.
    virtual bool AcceptsView(const ContentBase& view) const;
    virtual const char* ViewKindName() const { return "ContentBase"; }

    KorvexLog::KorLog Log{"ContentManagerBase", KorvexLog::DebugLevels::Info};

private:
    ContentBase* FindDefinition(const std::string& contentType) const;
    ContentBase* FindDefinitionByClass(const std::type_info& type) const;
    void OnPreviousContentClosed(const std::string& closedContentType);

    std::map<std::type_index, std::string> _typeDictionary;
    std::shared_ptr<Models::ContentParams> _activeParams;
    Engine::Ref<ContentBase> _activeView;
    std::function<void()> _doAfterCloseAction;
    ContentDefinitionDictionary _noDefinitions;
    Engine::ScopedConnection _viewOpened, _viewClosed, _previousClosed;
};

}  // namespace KorvexNavigation
