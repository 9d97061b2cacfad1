#pragma once

#include "core/repositories/test_guide/domain/test_guide.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace movra {

// One labelled text of a test-guide entry.
struct TestGuideContentEntryData
{
    QString title;
    QString value;

    bool operator==(const TestGuideContentEntryData&) const = default;
};

// The labelled texts of a test-guide entry: in the dialog first the two prices (always, also
// at 0), then each non-empty descriptive text in a fixed order. The test-guide page shows no
// prices.
QList<TestGuideContentEntryData> testGuideContentEntries(const TestGuide& entry, bool isDialog);

// A title in the secondary colour with its value 4 pixels below; both wrap.
class TestGuideContentEntry : public QWidget
{
    Q_OBJECT
public:
    TestGuideContentEntry(const QString& title, const QString& value, QWidget* parent = nullptr);
};

// The entries as a column: 8 pixels apart in the dialog; on the page 12 apart with 12 above
// and below and 16 left and right (nothing at all when there is no entry).
class TestGuideContent : public QWidget
{
    Q_OBJECT
public:
    TestGuideContent(const TestGuide& entry, bool isDialog, QWidget* parent = nullptr);

    int entryCount() const { return m_entryCount; }

private:
    int m_entryCount = 0;
};

} // namespace movra
