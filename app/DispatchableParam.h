#pragma once

// Participants of the double dispatcher: accessors (the side that reads, writes
// or drives) and hooks (the side that owns the data). They meet only as
// DispatchableParamBase pointers; DoubleDispatcher picks what connects them by
// the pair of their types (see app/DoubleDispatcher.h).

#include <type_traits>
#include <typeindex>
#include <typeinfo>

//! Abstract base of every participant: its dispatch type id and nothing else.
class DispatchableParamBase {
public:
    //! The id of the participant's type in this process; ids are never stored.
    virtual int typeId() const = 0;
    virtual ~DispatchableParamBase() = default;
};

//! The dispatcher's id for a type, handed out on first request (app/DoubleDispatcher.cpp).
int dispatchTypeId(const std::type_index& type);

//! Base of participant type T, which names itself: struct Hook : DispatchableParam<Hook>.
//! Takes T's id from the dispatcher when built.
template <class T>
class DispatchableParam : public DispatchableParamBase {
public:
    DispatchableParam()
        : typeId_(dispatchTypeId(typeid(T)))
    {
        static_assert(std::is_base_of<DispatchableParam<T>, T>::value,
                      "a participant derives DispatchableParam of itself");
    }

    int typeId() const final { return typeId_; }

private:
    const int typeId_;
};
