#pragma once

#include <loki/Visitor.h>

//! Base of every canvas attribute: data drawn in a node's local x/y plane.
//! A visitor handles exactly the kinds in its type list (markers/Markers.h);
//! Accept on any other kind does nothing.
class CanvasAttributeBase : public Loki::BaseVisitable<void, Loki::DefaultCatchAll> {
public:
    ~CanvasAttributeBase() override = default;
    void Accept(Loki::BaseVisitor& guest) override = 0;
};

//! Put in every concrete attribute class: visits it when the guest is a
//! Loki::Visitor of that class, else does nothing.
#define VELMO_VISITABLE()                                                  \
    void Accept(::Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }
