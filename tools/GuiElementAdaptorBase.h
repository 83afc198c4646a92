#pragma once

// The base of every GUI element adaptor, and the two templates that carry the
// boilerplate each adaptor kind would otherwise repeat.
//
// An adaptor wraps engine GUI elements found by layout id and turns their GUI
// events into typed signals; GuiManager hands it the events of its elements
// and GuiEventProcessor decides which signal fires. Adaptors are made with new
// and held by shared pointers of their users. They never grab, drop or
// destroy engine elements: the GUI environment owns them.

#include "app/Signals.h"
#include "tools/GuiElementLookup.h"

#include <boost/intrusive/list_hook.hpp>
#include <loki/Visitor.h>

#include <vector>

class GuiElementAdaptorBase
    : public Loki::BaseVisitable<void>,
      public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>> {
public:
    GuiElementAdaptorBase(const GuiElementAdaptorBase&) = delete;
    GuiElementAdaptorBase& operator=(const GuiElementAdaptorBase&) = delete;
    //! Leaves the GuiManager list.
    ~GuiElementAdaptorBase() override;

    //! Reacts only to a visitor of GuiElementAdaptorBase itself; kinds override it.
    void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(*this, guest); }

    //! True when `element` is one of the elements this adaptor answers for.
    bool wraps(const irr::gui::IGUIElement* element) const;
    //! The elements this adaptor answers for (borrowed, never null).
    const std::vector<irr::gui::IGUIElement*>& elements() const { return elements_; }

protected:
    //! Joins the end of the GuiManager list (creating the manager if needed).
    GuiElementAdaptorBase();
    //! Adds a found element to elements_; a null element is skipped.
    void addElement(irr::gui::IGUIElement* element);

    std::vector<irr::gui::IGUIElement*> elements_;
};

//! Accept for one adaptor kind: visits a Loki::Visitor<Derived>, ignores any other visitor.
template <class Derived>
class VisitableAdaptor : public GuiElementAdaptorBase {
public:
    void Accept(Loki::BaseVisitor& guest) override { AcceptImpl(static_cast<Derived&>(*this), guest); }
};

//! An adaptor kind that wraps one element of interface `Element`.
template <class Derived, class Element>
class GuiElementAdaptor : public VisitableAdaptor<Derived> {
public:
    using ElementType = Element;
    //! The kind's signal type: each signal passes the wrapped element.
    using ElementSignal = Signal<void(Element*)>;

    //! The wrapped element (borrowed); null when the lookup failed.
    Element* element() const { return element_; }

protected:
    //! Looks the element up by id with the check GuiElementKind<Element> gives.
    explicit GuiElementAdaptor(int id) : element_(wrap(findGuiElement<Element>(id))) {}
    //! Wraps an element already at hand (no lookup).
    explicit GuiElementAdaptor(Element* element) : element_(wrap(element)) {}

private:
    Element* wrap(Element* element)
    {
        this->addElement(element);
        return element;
    }

    Element* element_;
};
