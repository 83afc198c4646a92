/*
 * A node for tests whose table maps "value" and "names" to two hooks, with a third hook that opens
 * the table itself. Each hook's attach wires an accessor's slots to lambdas that read or write the
 * owning node's fields, so an accessor built on a hook works directly on this node.
 */
#pragma once

// A small node with one hook of each general accessor kind, built the way the
// program's nodes build theirs.

#include "app/ListAccessor.h"
#include "app/NamedAccess.h"
#include "app/NamedAccessorAccessor.h"
#include "app/NodeHook.h"
#include "app/ValueAccessor.h"

#include <string>
#include <vector>

class TestNode : public NamedAccess {
public:
    TestNode()
    {
        // The keys are stored through the NamedAccess base, whose find the named-access hook calls
        // for lookup_.
        NamedAccess& table = *this;
        table[L"value"] = &valueHook;
        table[L"names"] = &namesHook;
    }

    int value = 0;
    std::vector<std::wstring> names{L"a", L"b"};

    struct ValueHook : NodeHook<ValueHook, ValueAccessor<int>, TestNode> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor)
        {
            connect(accessor.set_, [this](int v) { owner()->value = v; });
            connect(accessor.get_, [this] { return owner()->value; });
        }
        using NodeHook::connections;
    };

    struct NamesHook : NodeHook<NamesHook, ListAccessor<std::wstring>, TestNode> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor)
        {
            // A write past the end of names is ignored rather than growing the list, and a read
            // past the end gives an empty string.
            connect(accessor.set_, [this](const std::wstring& name, unsigned long index) {
                if (index < owner()->names.size())
                    owner()->names[index] = name;
            });
            connect(accessor.get_, [this](unsigned long index) {
                return index < owner()->names.size() ? owner()->names[index] : std::wstring();
            });
            // The size is cast to unsigned long, the type the index arguments use.
            connect(accessor.size_, [this] { return static_cast<unsigned long>(owner()->names.size()); });
        }
    };

    struct NamedAccessHook : NodeHook<NamedAccessHook, NamedAccessorAccessor, TestNode> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor)
        {
            // target_ answers this hook's own address, which the named-accessor test compares
            // against the hook.
            connectTarget(accessor.target_);
            connect(accessor.lookup_, [this](const std::wstring& name) { return owner()->find(name); });
        }
    };

    // The hooks are declared after the fields their lambdas read, and the constructor body that
    // stores their addresses runs only once all three exist.
    ValueHook valueHook{this};
    NamesHook namesHook{this};
    NamedAccessHook namedAccessHook{this};
};
