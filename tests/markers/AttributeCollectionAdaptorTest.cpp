/*
 * Checks the element lists that PointMarkerCollection and SymbolCollection keep in elements_: a
 * new point marker starts zeroed and is the last element, and erasing the same index from both
 * keeps marker i matched with label i. FakeLabel keeps only its text and anchor, so labels can be
 * stored with no GUI element behind them.
 */
#include "markers/PointMarkerCollection.h"
#include "markers/SymbolCollection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A label with no GUI element behind it.
class FakeLabel : public SymbolAttribute {
public:
    explicit FakeLabel(std::wstring text) : text_(std::move(text)) {}
    bool isVisible() const override { return true; }
    void setVisible(bool) override {}
    void setCanvasPosition(const irr::core::vector3df& anchor) override { anchor_ = anchor; }
    void setScreenPosition(const irr::core::position2d<irr::s32>&) override {}
    const irr::core::vector3df& getCanvasPosition() const override { return anchor_; }
    void setText(const std::wstring& text) override { text_ = text; }
    const std::wstring& getText() const override { return text_; }
    void setOverrideFont(irr::gui::IGUIFont*) override {}

private:
    std::wstring text_;
    irr::core::vector3df anchor_;
};

} // namespace

TEST(AttributeCollectionAdaptor, NewPointMarkerIsZeroed)
{
    PointMarkerCollection markers;
    PointMarker& marker = markers.addPointMarker();
    EXPECT_EQ(marker.mapped, irr::core::vector2df(0, 0));
    EXPECT_EQ(marker.point, irr::core::vector2df(0, 0));
    EXPECT_EQ(marker.flags, 0);
    // addPointMarker returns a reference to the element the collection now holds at its back.
    EXPECT_EQ(&marker, markers.elements_.back().get());
}

TEST(AttributeCollectionAdaptor, EraseAtSameIndexKeepsLabelsParallel)
{
    PointMarkerCollection markers;
    SymbolCollection labels;
    for (int i = 0; i < 5; ++i) {
        markers.addPointMarker().point.set(static_cast<irr::f32>(i), 0);
        labels.elements_.emplace_back(new FakeLabel(std::to_wstring(i)));
    }
    // Trace: 0 1 2 3 4, then erasing 1 leaves 0 2 3 4, erasing 3 leaves 0 2 3, and erasing 0
    // leaves 2 3.
    for (std::size_t index : {1u, 3u, 0u}) {
        markers.eraseAt(index);
        labels.eraseAt(index);
    }
    ASSERT_EQ(markers.elements_.size(), 2u);
    ASSERT_EQ(labels.elements_.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::to_wstring(static_cast<int>(markers.elements_[i]->point.X)), labels.elements_[i]->getText());
    EXPECT_EQ(labels.elements_[0]->getText(), L"2");
    EXPECT_EQ(labels.elements_[1]->getText(), L"3");
}
