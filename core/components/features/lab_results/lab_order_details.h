#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QWidget>

#include "core/repositories/lab_data/domain/lab_order.h"
#include "core/repositories/reference_lab/domain/reference_lab_entities.h"
#include "core/repositories/test_guide/domain/test_guide.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraButton;
class MovraLabProfileComboBoxContent;

// "Lab order" with the order number under it ("N/A" without one), and the print button when
// there is something to print.
class OrderDetailsHeader : public QWidget
{
    Q_OBJECT
public:
    OrderDetailsHeader(std::optional<QString> orderId, std::function<void()> onPrint, QWidget* parent = nullptr);

    QString orderIdText() const { return m_orderIdText; }
    MovraButton* printButton() const { return m_printButton; }

private:
    QString m_orderIdText;
    MovraButton* m_printButton = nullptr;
};

// What was ordered at one of the practice's own lab devices: the order number and the profile.
class LabOrderDetails : public QWidget
{
    Q_OBJECT
public:
    explicit LabOrderDetails(const LabOrder& order, QWidget* parent = nullptr);

    OrderDetailsHeader* header() const { return m_header; }

private:
    OrderDetailsHeader* m_header = nullptr;
};

// What was ordered at a reference laboratory: the barcode as order number, the print button and
// one entry per test (the lab-profile entry of the order dialogs) with its information button.
class ExternalLabOrderDetails : public QWidget
{
    Q_OBJECT
public:
    using OpenTestGuideInfo = std::function<void(const TestGuideId&)>;
    ExternalLabOrderDetails(const ExternalLabOrder& order, const QList<TestGuide>& testGuides,
                            std::function<void()> onPrint, OpenTestGuideInfo onInfo, QWidget* parent = nullptr);

    OrderDetailsHeader* header() const { return m_header; }
    QList<MovraLabProfileComboBoxContent*> entries() const { return m_entries; }

private:
    OrderDetailsHeader* m_header = nullptr;
    QList<MovraLabProfileComboBoxContent*> m_entries;
};

} // namespace movra
