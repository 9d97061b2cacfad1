#pragma once

#include <QWidget>

#include "core/components/features/lab_order_info/test_guide_entry_cubit.h"
#include "core/design/theme/movra_theme_data.h"

namespace movra {

class DisplaySizeWatcher;

// The two price texts of an entry, with its currency symbol.
QString testGuideListPrice(const TestGuide& entry);
QString testGuideOwnerPrice(const TestGuide& entry);

// A small title in the secondary colour above its text.
class TitleDescription : public QWidget
{
    Q_OBJECT
public:
    TitleDescription(const QString& title, const QString& description, QWidget* parent = nullptr);
};

// Sample material, processing time and the two prices: in one line under the page's column
// titles on large displays, as labelled pairs in two rows on smaller ones.
class TestGuideHeader : public QWidget
{
    Q_OBJECT
public:
    explicit TestGuideHeader(TestGuide entry, QWidget* parent = nullptr);

    bool isRow() const { return m_isRow; }

private:
    void rebuild(DisplaySize size);

    TestGuide m_entry;
    DisplaySizeWatcher* m_watcher;
    QWidget* m_current = nullptr;
    bool m_isRow = false;
};

// Shows the row of the holder's state: a placeholder while reading, the failure (tap to retry),
// or the entry as an expansion tile with its details.
class TestGuideListItemView : public QWidget
{
    Q_OBJECT
public:
    explicit TestGuideListItemView(TestGuideEntryCubit* cubit, QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }

private:
    void rebuild(const TestGuideEntryState& state);

    TestGuideEntryCubit* m_cubit;
    QWidget* m_current = nullptr;
};

// One row of the test guide: owns its holder and reads the entry at once.
class TestGuideListItem : public QWidget
{
    Q_OBJECT
public:
    TestGuideListItem(TestGuideId id, std::shared_ptr<const TestGuideRepository> repository, QWidget* parent = nullptr);
    ~TestGuideListItem() override;

    TestGuideEntryCubit* cubit() const { return m_cubit; }
    TestGuideListItemView* view() const { return m_view; }

private:
    TestGuideEntryCubit* m_cubit;
    TestGuideListItemView* m_view;
};

} // namespace movra
