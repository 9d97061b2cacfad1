/*
 * Runs the header widget inside a real QScrollArea and moves the scroll bar, to show that
 * scrolling alone leads to the state reports. Each report is expected twice over, through the
 * callback and through the stateChanged signal.
 */
#include "core/components/sliver_header/sliver_dynamic_header.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using namespace movra;

TEST(SliverDynamicHeader, FollowsTheScrollAreaItStandsIn)
{
    QScrollArea area;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget;
    header->setFixedHeight(80);
    auto* content = new QWidget;
    content->setFixedHeight(1500);
    std::vector<SliverDynamicHeaderState> reports;
    auto* element = new SliverDynamicHeader(header, content,
                                            [&reports](SliverDynamicHeaderState state) { reports.push_back(state); });
    int signalled = 0;
    QObject::connect(element, &SliverDynamicHeader::stateChanged, [&signalled] { ++signalled; });
    column->addWidget(element);
    area.setWidget(page);
    area.setWidgetResizable(true);
    area.setAttribute(Qt::WA_DontShowOnScreen);
    area.resize(400, 300);
    area.show();
    // Lets the layout settle first: a scroll bar clamps setValue() to its range, so the offsets
    // below need the full page height to be known.
    QApplication::processEvents();

    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(79);
    EXPECT_TRUE(reports.empty());
    bar->setValue(80);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], SliverDynamicHeaderState::hidden);
    bar->setValue(300);
    // The move to 300 adds no report; at 39, 41 of the 80 are back, more than half.
    bar->setValue(39);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], SliverDynamicHeaderState::visible);
    EXPECT_EQ(signalled, 2);
    EXPECT_EQ(element->renderObject().headerExtent(), 80);
}
