#pragma once

// Support for the property dialog tests: a node whose value and list hooks
// record every write, and the dialogs built on their windows the way the main
// window builder builds them.

#include "app/ListAccessor.h"
#include "app/NamedAccess.h"
#include "app/NamedAccessorAccessor.h"
#include "app/NodeHook.h"
#include "app/ValueAccessor.h"
#include "tests/jotter/LogCaptureSupport.h"
#include "tools/CanvasPropertyDialog.h"
#include "tools/ComboBoxAdaptor.h"
#include "tools/EditBoxAdaptor.h"
#include "tools/GridPropertyDialog.h"
#include "tools/MyGuiTool.h"
#include "tools/PointPropertyDialog.h"
#include "tools/SelectToolAccessor.h"
#include "tools/ToolDialogAdaptor.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

//! A node serving named value and list hooks over plain members. Each hook
//! counts the writes that reach it. "prop.<type>" answers hitTest_ with true.
class FakeNode : public NamedAccess {
public:
    template <class T>
    struct ValueHook : NodeHook<ValueHook<T>, ValueAccessor<T>, FakeNode> {
        using Base = NodeHook<ValueHook<T>, ValueAccessor<T>, FakeNode>;
        ValueHook(FakeNode* owner, T initial)
            : Base(owner)
            , value(std::move(initial))
        {
        }
        void attach(ValueAccessor<T>& accessor)
        {
            this->connect(accessor.set_, [this](const T& v) {
                value = v;
                ++writes;
            });
            this->connect(accessor.get_, [this] { return value; });
        }
        T value;
        int writes = 0;
    };

    template <class T>
    struct ListHook : NodeHook<ListHook<T>, ListAccessor<T>, FakeNode> {
        using Base = NodeHook<ListHook<T>, ListAccessor<T>, FakeNode>;
        ListHook(FakeNode* owner, std::vector<T> initial)
            : Base(owner)
            , values(std::move(initial))
        {
        }
        void attach(ListAccessor<T>& accessor)
        {
            this->connect(accessor.set_, [this](const T& v, unsigned long i) {
                if (i < values.size())
                    values[i] = v;
                ++writes;
            });
            this->connect(accessor.get_, [this](unsigned long i) { return i < values.size() ? values[i] : T{}; });
            this->connect(accessor.size_, [this] { return static_cast<unsigned long>(values.size()); });
        }
        std::vector<T> values;
        int writes = 0;
    };

    struct SelectHook : NodeHook<SelectHook, SelectToolAccessor, FakeNode> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor)
        {
            connect(accessor.hitTest_, [] { return true; });
        }
    };

    struct NamedHook : NodeHook<NamedHook, NamedAccessorAccessor, FakeNode> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor)
        {
            connectTarget(accessor.target_);
            connect(accessor.lookup_, [this](const std::wstring& key) { return owner()->find(key); });
        }
    };

    explicit FakeNode(const std::wstring& editType) { (*this)[L"prop." + editType] = &select_; }

    //! Adds a value hook under key; the node owns it.
    template <class T>
    ValueHook<T>& value(const std::wstring& key, T initial)
    {
        auto hook = std::make_shared<ValueHook<T>>(this, std::move(initial));
        (*this)[key] = hook.get();
        hooks_.push_back(hook);
        return *hook;
    }
    //! Adds a list hook under key; the node owns it.
    template <class T>
    ListHook<T>& list(const std::wstring& key, std::vector<T> initial)
    {
        auto hook = std::make_shared<ListHook<T>>(this, std::move(initial));
        (*this)[key] = hook.get();
        hooks_.push_back(hook);
        return *hook;
    }

    //! The hook that cev::EvFocused carries.
    DispatchableParamBase* hook() { return &named_; }

private:
    std::vector<std::shared_ptr<DispatchableParamBase>> hooks_;
    SelectHook select_{this};
    NamedHook named_{this};
};

//! The main window built from the real layout and runtime data of the run
//! folder (VELMO_RUN_DIR), and its three dialogs. Destroying it clears the GUI.
struct DialogSet {
    DialogSet();
    ~DialogSet();

    std::unique_ptr<MyGuiTool> gui;
    std::shared_ptr<CanvasPropertyDialog> canvas;
    std::shared_ptr<PointPropertyDialog> point;
    std::shared_ptr<GridPropertyDialog> grid;
};
