/*
 * Tests the display widgets: the list of highlighted input rows, values with units, enumerations,
 * timestamps and badges. The list tests share ListPage, whose callbacks change its rows and then
 * tell the list the new count, while the tests watch where the focus goes. The layout tests give a
 * widget a narrow width and check lines, heights and, for units, the painted pixels. Some tests
 * need a shown and active window, because focus and layout are settled there.
 */
#include "core/design/buttons/movra_button.h"
#include "core/design/text/movra_text.h"
#include "core/design/value_elements/value_elements.h"
#include "tests/core/design/forms/forms_test_support.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <ctime>

using namespace movra;

namespace {

class ValueElements : public EnglishCatalogue
{
};

// A page with a list of e-mail rows: each row an item with a line edit and a delete button.
struct ListPage
{
    // Owns the list and its rows through Qt's parent relation. The callbacks capture this, so the
    // page must stay where it was built; the QWidget member already rules out copying.
    QWidget window;
    // The data behind the list, which itself is told only a count. Each change here has to be
    // followed by setItemCount, or the two drift apart.
    QStringList rows{QStringLiteral("a@example.com"), QStringLiteral("b@example.com")};
    MovraInputHighlightList* list = nullptr;

    explicit ListPage(bool focusLast = false)
    {
        auto* l = new QVBoxLayout(&window);
        list = new MovraInputHighlightList(
            int(rows.size()),
            [this](QWidget* parent, int i) -> QWidget* {
                // value(i) gives an empty string for an index out of range, where at(i) would
                // assert.
                auto* edit = new QLineEdit(rows.value(i));
                // The index in the name is how edit() finds the field of a row.
                edit->setObjectName(QStringLiteral("row-edit-%1").arg(i));
                return new MovraInputHighlightListItem(
                    std::nullopt,
                    [this, i] {
                        rows.removeAt(i);
                        list->setItemCount(int(rows.size()));
                    },
                    QStringLiteral("Delete"), edit, parent);
            },
            QStringLiteral("Add address"),
            [this] {
                rows.append(QString());
                list->setItemCount(int(rows.size()));
            },
            focusLast, &window);
        l->addWidget(list);
    }
    // Searches afresh on each call, so no pointer to a field of a removed row is kept; gives
    // nullptr if there is no such row.
    QLineEdit* edit(int i) const { return window.findChild<QLineEdit*>(QStringLiteral("row-edit-%1").arg(i)); }
};

TEST_F(ValueElements, HighlightListMovesFocusIntoNewRowsAndToAddAfterDeleting)
{
    ListPage page;
    ASSERT_TRUE(showActive(page.window));
    // The click runs the add callback, which raises the count from 2 to 3; the new row has index 2
    // and must receive the focus.
    QTest::mouseClick(page.list->addButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(page.list->itemCount(), 3);
    ASSERT_NE(page.edit(2), nullptr);
    EXPECT_TRUE(page.edit(2)->hasFocus());

    auto* item =
        qobject_cast<MovraInputHighlightListItem*>(page.list->rowScope(0)->findChild<MovraInputHighlightListItem*>());
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item->deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page.list->itemCount(), 2);
    // The first address is gone, and the other one and the empty new row have moved up, so the
    // right row was removed.
    EXPECT_EQ(page.rows, (QStringList{QStringLiteral("b@example.com"), QString()}));
    // The delete button that was clicked went away with its row, so the focus needs a new place.
    EXPECT_TRUE(page.list->addButton()->hasFocus());
}

TEST_F(ValueElements, HighlightListLeavesTheFocusAloneWhenRowsComeFromOutside)
{
    // Rows that arrive with loaded data: the field the user is in keeps the focus.
    ListPage page;
    auto* elsewhere = new QLineEdit(&page.window);
    page.window.layout()->addWidget(elsewhere);
    ASSERT_TRUE(showActive(page.window));
    elsewhere->setFocus();
    page.rows.append(QString());
    // The same call the add button's callback makes, but without a click in the list. The count
    // alone must therefore not move the focus.
    page.list->setItemCount(int(page.rows.size()));
    settle();
    EXPECT_TRUE(elsewhere->hasFocus());
    page.rows.removeLast();
    // Removal from outside must not send the focus to the add button either.
    page.list->setItemCount(int(page.rows.size()));
    settle();
    EXPECT_TRUE(elsewhere->hasFocus());
}

TEST_F(ValueElements, HighlightListCanFocusTheLastRowAtStart)
{
    ListPage page(true);
    ASSERT_TRUE(showActive(page.window));
    settle();
    // Two rows exist at the start, so the last one has index 1.
    EXPECT_TRUE(page.edit(1)->hasFocus());
}

TEST_F(ValueElements, HighlightItemPadsContentByTitle)
{
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    auto* plain = new MovraInputHighlightListItem(std::nullopt, {}, QStringLiteral("Delete"), new QLineEdit, &window);
    auto* titled = new MovraInputHighlightListItem(MovraTextDef::bodyLarge(QStringLiteral("Phone")), {},
                                                   QStringLiteral("Delete"), new QLineEdit, &window);
    l->addWidget(plain);
    l->addWidget(titled);
    ASSERT_TRUE(showActive(window));
    // Reads the margin from the layout of the content area, which is found by its object name;
    // renaming that widget breaks this test.
    auto top = [](QWidget* item) {
        return item->findChild<QWidget*>(QStringLiteral("highlightItemContent"))->layout()->contentsMargins().top();
    };
    // Without a title the content needs 8 pixels of its own above it; with one, the title row of
    // 48 pixels takes that place.
    EXPECT_EQ(top(plain), 8);
    EXPECT_EQ(top(titled), 0);
    EXPECT_EQ(titled->findChild<QWidget*>(QStringLiteral("highlightItemTitle"))->height(), 48);
    EXPECT_EQ(plain->deleteButton()->toolTip(), QStringLiteral("Delete"));
}

TEST_F(ValueElements, ValueColourFollowsItsState)
{
    // The state colours the value only; the unit stays in the placeholder colour even when the
    // value is critical. The last argument selects the larger text level.
    const auto critical =
        MovraValue::defs(QStringLiteral("7.2"), QStringLiteral("mmol/l"), ValueState::critical, false);
    EXPECT_EQ(critical.text.textColor, TextColor::error);
    EXPECT_EQ(critical.text.level, TextLevel::bodyLarge);
    ASSERT_TRUE(critical.unit.has_value());
    EXPECT_EQ(critical.unit->textColor, TextColor::placeholder);
    // A missing value becomes empty text, and an empty unit leaves the unit out altogether.
    const auto ok = MovraValue::defs(std::nullopt, QString(), ValueState::ok, true);
    EXPECT_EQ(ok.text.text, QString());
    EXPECT_EQ(ok.text.textColor, TextColor::primary);
    EXPECT_EQ(ok.text.level, TextLevel::headlineSmall);
    EXPECT_FALSE(ok.unit.has_value());
}

// A unit is never broken inside itself ("µmol/" above "l") and keeps the text the lab sent.
TEST_F(ValueElements, AUnitNeverBreaksInsideItself)
{
    for (const QString& unit : {QString::fromUtf8("µmol/l"), QStringLiteral("10^9/l"), QString::fromUtf8("10^3/µl"),
                                QStringLiteral("g/dl"), QStringLiteral("mmol/l")}) {
        const auto defs = MovraValue::defs(QStringLiteral("120"), unit, ValueState::ok, true);
        ASSERT_TRUE(defs.unit.has_value());
        EXPECT_EQ(defs.unit->text, unit);
        EXPECT_FALSE(defs.unit->softWrap) << unit.toStdString();
    }
}

// A unit that does not fit beside its value goes whole to the next line: the value's line holds
// nothing of it (the fault left "120 µmol/" above "l" in a narrow result column).
TEST_F(ValueElements, AUnitThatDoesNotFitBesideTheValueGoesWholeToTheNextLine)
{
    for (const QString& unit : {QString::fromUtf8("µmol/l"), QStringLiteral("10^9/l"), QString::fromUtf8("10^3/µl"),
                                QStringLiteral("g/dl"), QStringLiteral("mg/dl")}) {
        QWidget root;
        const QString number = QStringLiteral("120");
        MovraValue value(number, unit, ValueState::ok, true, &root);
        auto* paragraph = value.findChild<MovraTextWithTrailing*>();
        ASSERT_NE(paragraph, nullptr);
        const auto defs = MovraValue::defs(number, unit, ValueState::ok, true);
        // Measured with the fonts the two texts resolve to, since value and unit may differ in
        // size and the width below must fit both.
        const QFontMetricsF valueFont(MovraText(defs.text, &root).resolvedStyle().font());
        const QFontMetricsF unitFont(MovraText(*defs.unit, &root).resolvedStyle().font());
        const qreal valueWidth = valueFont.horizontalAdvance(number);
        // Room for the value, the 4-pixel gap and all of the unit but half its last character.
        const qreal unitWidth = (unitFont.horizontalAdvance(unit.chopped(1)) + unitFont.horizontalAdvance(unit)) / 2;
        // The average of the unit's width with and without its last character. With 30 and 34
        // pixels it is 32: enough for a broken unit to leave its first part beside the value, too
        // little for the whole.
        const int width = int(valueWidth + 4 + unitWidth);
        value.resize(width, value.heightForWidth(width));
        // The window is not shown here, so the layout has to be run by hand before the paragraph
        // has its width.
        value.layout()->activate();
        ASSERT_EQ(paragraph->width(), width);
        EXPECT_EQ(paragraph->lineCount(), 2) << unit.toStdString();

        // Starts transparent and draws without the window background, so any pixel that is not
        // transparent was painted by the content.
        QImage image(value.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        value.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int inkBesideTheValue = 0;
        // Covers the first line down to its baseline. The scan starts 2 pixels past the value, so
        // the soft edge of its last digit is not taken for part of the unit.
        for (int y = 0; y < int(valueFont.ascent()); ++y) {
            for (int x = int(std::ceil(valueWidth)) + 2; x < width; ++x) {
                inkBesideTheValue += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(inkBesideTheValue, 0) << unit.toStdString() << " is broken inside itself";
    }
}

// A step that wraps in a narrow column keeps every line: the entry is given the height its
// text needs at that width, not the height of one line.
TEST_F(ValueElements, AnEnumerationEntryThatWrapsKeepsAllItsLines)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    const QString longStep =
        QStringLiteral("Carefully pack the sample and send it together with the lab slip to the lab.");
    auto* list = new MovraEnumeration({QStringLiteral("Print the lab slip."), longStep}, &window);
    column->addWidget(list);
    column->addStretch(1);
    window.resize(200, 600);
    window.show();
    MovraText* wrapped = nullptr;
    for (auto* text : list->findChildren<MovraText*>()) {
        if (text->text() == longStep) {
            wrapped = text;
        }
    }
    ASSERT_NE(wrapped, nullptr);
    // The layout may need several rounds of the event loop, so this waits for a real width below
    // the window's 200 pixels before lines are counted.
    QTRY_VERIFY(wrapped->width() > 0 && wrapped->width() < 200);
    EXPECT_GT(wrapped->lineCount(), 1);
    // More than one line alone does not prove that they can be seen; the height has to suffice for
    // the width the entry was given.
    EXPECT_GE(wrapped->height(), wrapped->heightForWidth(wrapped->width()));
}

TEST_F(ValueElements, TimestampShowsLocalTimeAndDate)
{
    // The C library reads TZ again on tzset(), so both steps are needed, here and when the
    // variable is removed below.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Berlin is one hour ahead of UTC in winter, so 23:30 on 31 December becomes 00:30 on 1
    // January: time, day and year all change.
    const QDateTime utc(QDate(2024, 12, 31), QTime(23, 30), Qt::UTC);
    const MovraTimestamp stamp(utc);
    EXPECT_EQ(stamp.timeText(), QStringLiteral("00:30"));
    EXPECT_EQ(stamp.dateText(), QStringLiteral("1/1/2025"));
    qunsetenv("TZ");
    tzset();
}

TEST_F(ValueElements, BadgeShowsOnlyWhileVisible)
{
    auto* avatar = new QWidget;
    avatar->setFixedSize(32, 32);
    MovraBadge hidden(BadgeStyle::warning, avatar, false);
    EXPECT_FALSE(hidden.isBadgeVisible());
    hidden.setBadgeVisible(true);
    // No window is shown here, so this answers the badge's own setting and not whether it is on
    // screen.
    EXPECT_TRUE(hidden.isBadgeVisible());
    EXPECT_EQ(hidden.badge()->size(), QSize(16, 16));
}

} // namespace
