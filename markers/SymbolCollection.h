#pragma once

#include "canvas/SymbolAttribute.h"
#include "markers/AttributeCollectionAdaptor.h"
#include "markers/CanvasAttributeBase.h"

struct SymbolAttributeCollectionPolicy {
    typedef SymbolAttribute Element;
};

//! The labels of a control-point or point-marker collection, kept parallel
//! to it: label i belongs to element i, and every insertion and erasure is
//! made at the same index in both.
class SymbolCollection : public CanvasAttributeBase,
                         public AttributeCollectionAdaptor<SymbolAttributeCollectionPolicy> {
public:
    VELMO_VISITABLE()

    //! Appends a new label (makeSymbolAttribute) and returns it; the
    //! reference stays valid while the collection holds the label.
    SymbolAttribute& addSymbol()
    {
        elements_.push_back(makeSymbolAttribute());
        return *elements_.back();
    }
};
