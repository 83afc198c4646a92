#pragma once

#include <memory>

#include <cassert>
#include <cstddef>
#include <vector>

//! The element list of a collection attribute. Policy::Element names the
//! element type; the elements are shared, in insertion order.
template <class Policy>
class AttributeCollectionAdaptor {
public:
    typedef typename Policy::Element Element;
    typedef std::shared_ptr<Element> ElementPtr;

    //! Removes the element at index; later elements move down one place.
    void eraseAt(std::size_t index)
    {
        assert(index < elements_.size());
        elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    std::vector<ElementPtr> elements_;
};
