// Where a form opens: at its designed place while that lies inside the screen's available area,
// otherwise at the nearest place inside it.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "toolkit/form.h"

namespace {

// Which edge of the available area the opened window's frame meets; None: the designed place stands.
enum class Meets { None, Right, Bottom, TopLeft };

struct PlacementCase {
    const char* name;
    QPoint designed;  // offsets from the available area's top-left corner; negative ones from its
                      // bottom-right corner
    QSize size;
    Meets meets;
};

class FormPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FormPlacementTest, OpensInsideTheAvailableArea) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(available.width(), 400);
    ASSERT_GE(available.height(), 300);
    const QPoint offset = GetParam().designed;
    const QPoint designed(offset.x() < 0 ? available.right() + 1 + offset.x() : available.x() + offset.x(),
                          offset.y() < 0 ? available.bottom() + 1 + offset.y() : available.y() + offset.y());

    toolkit::Form form;
    form.resize(GetParam().size);
    form.move(designed);
    form.show();
    QCoreApplication::processEvents();

    const QRect frame = form.frameGeometry();
    EXPECT_EQ(form.size(), GetParam().size) << "moved, never resized";
    switch (GetParam().meets) {
        case Meets::None:
            EXPECT_EQ(frame.topLeft(), designed);
            break;
        case Meets::Right:
            EXPECT_EQ(frame.right(), available.right());
            EXPECT_EQ(frame.top(), designed.y());
            break;
        case Meets::Bottom:
            EXPECT_EQ(frame.bottom(), available.bottom());
            EXPECT_EQ(frame.left(), designed.x());
            break;
        case Meets::TopLeft:
            EXPECT_EQ(frame.topLeft(), available.topLeft());
            break;
    }
}

const int Huge = 100000;

INSTANTIATE_TEST_SUITE_P(
    Form, FormPlacementTest,
    ::testing::Values(PlacementCase{"InsideStands", {10, 20}, {200, 100}, Meets::None},
                      PlacementCase{"PastTheRightEdgeMovesLeft", {-150, 20}, {200, 100}, Meets::Right},
                      PlacementCase{"PastTheBottomEdgeMovesUp", {10, -50}, {200, 100}, Meets::Bottom},
                      PlacementCase{"AboveAndLeftMovesIn", {-Huge, -Huge}, {200, 100}, Meets::TopLeft},
                      PlacementCase{"TooBigKeepsItsTopLeftCornerOnTheScreen", {50, 50}, {2000, 2000}, Meets::TopLeft}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
