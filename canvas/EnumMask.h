#pragma once

//! A set of enum bits kept in an integer word: bit e is (1 << e). A plain
//! value type; two masks are equal when their words are.
template <class Enum, class Bits>
class EnumMask {
public:
    EnumMask() = default;
    explicit EnumMask(Bits bits)
        : bits_(bits)
    {
    }

    Bits bits() const { return bits_; }
    bool test(Enum bit) const { return (bits_ & flag(bit)) != 0; }
    EnumMask& set(Enum bit, bool on = true)
    {
        bits_ = on ? (bits_ | flag(bit)) : (bits_ & ~flag(bit));
        return *this;
    }
    EnumMask& operator|=(Bits bits)
    {
        bits_ |= bits;
        return *this;
    }

    friend bool operator==(const EnumMask& a, const EnumMask& b) { return a.bits_ == b.bits_; }
    friend bool operator!=(const EnumMask& a, const EnumMask& b) { return a.bits_ != b.bits_; }

private:
    static Bits flag(Enum bit) { return static_cast<Bits>(Bits(1) << static_cast<unsigned>(bit)); }

    Bits bits_ = 0;
};
