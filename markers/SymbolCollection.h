#pragma once

#include "canvas/LabelLayer.h"
#include "canvas/SymbolAttribute.h"
#include "markers/AttributeCollectionAdaptor.h"
#include "markers/CanvasAttributeBase.h"

struct SymbolAttributeCollectionPolicy {
    typedef SymbolAttribute Element;
};

//! The labels of a control-point or point-marker collection, kept parallel
//! to it: label i belongs to element i, and every insertion and erasure is
//! made at the same index in both. The labels' elements sit under the
//! collection's own LabelLayer, so that a collection going away lets go of
//! them in one pass (the layer, a member, goes before the labels, which the
//! base holds).
class SymbolCollection : public CanvasAttributeBase,
                         public AttributeCollectionAdaptor<SymbolAttributeCollectionPolicy> {
public:
    VELMO_VISITABLE()

    //! Appends a new label (makeSymbolAttribute, under the layer) and returns
    //! it; the reference stays valid while the collection holds the label.
    SymbolAttribute& addSymbol()
    {
        elements_.push_back(makeSymbolAttribute(layer_.element()));
        return *elements_.back();
    }

private:
    LabelLayer layer_;
};
