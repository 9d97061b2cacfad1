#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QWidget>

#include "core/repositories/lab_data/domain/lab_order.h"
#include "core/repositories/lab_profile/domain/lab_profile.h"
#include "core/repositories/reference_lab/domain/reference_lab_entities.h"
#include "core/repositories/test_guide/domain/test_guide.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraButton;

// The texts of an orderable lab test as the order details show it.
struct LabProfileEntryTexts
{
    QString title;
    std::optional<QString> tag;
    std::optional<QString> subtitle;
    std::optional<QString> secondSubtitle;
    std::optional<QString> titleTrailing;
    // The parameter line (only with more than one parameter), each name with whether it
    // belongs to the maker's profile.
    QList<std::pair<QString, bool>> parameters;
    std::optional<QString> boxLine;
    std::optional<QString> price;

    // An own lab profile: the maker's profile with its own name and count, or the single
    // device parameter with its short name as tag.
    static LabProfileEntryTexts internal(const LabProfile& profile, bool isWrappedInContainer);
    // A reference-lab test: name, regional code, specimen and turnaround, and the price the
    // invoiced party pays (none without a currency symbol).
    static LabProfileEntryTexts external(const TestGuide& entry, InvoiceRecipientType invoiceRecipient);
};

// One orderable lab test: avatar, texts, parameter and box lines, and an optional icon action.
class LabProfileEntry : public QWidget
{
    Q_OBJECT
public:
    struct Action
    {
        unsigned int glyph = 0;
        QString tooltip;
        std::function<void()> onPressed;
    };
    LabProfileEntry(const LabProfileEntryTexts& texts, bool isExternal, bool isWrappedInContainer,
                    std::optional<Action> primaryAction, QWidget* parent = nullptr);

    QList<MovraButton*> actionButtons() const { return actionButtons_; }

private:
    QList<MovraButton*> actionButtons_;
};

// "Lab order" with the order number under it ("N/A" without one), and the print button when
// there is something to print.
class OrderDetailsHeader : public QWidget
{
    Q_OBJECT
public:
    OrderDetailsHeader(std::optional<QString> orderId, std::function<void()> onPrint, QWidget* parent = nullptr);

    QString orderIdText() const { return orderIdText_; }
    MovraButton* printButton() const { return printButton_; }

private:
    QString orderIdText_;
    MovraButton* printButton_ = nullptr;
};

// What was ordered at one of the practice's own lab devices: the order number and the profile.
class LabOrderDetails : public QWidget
{
    Q_OBJECT
public:
    explicit LabOrderDetails(const LabOrder& order, QWidget* parent = nullptr);

    OrderDetailsHeader* header() const { return header_; }

private:
    OrderDetailsHeader* header_ = nullptr;
};

// What was ordered at a reference laboratory: the barcode as order number, the print button and
// one entry per test with its information button.
class ExternalLabOrderDetails : public QWidget
{
    Q_OBJECT
public:
    using OpenTestGuideInfo = std::function<void(const TestGuideId&)>;
    ExternalLabOrderDetails(const ExternalLabOrder& order, const QList<TestGuide>& testGuides,
                            std::function<void()> onPrint, OpenTestGuideInfo onInfo, QWidget* parent = nullptr);

    OrderDetailsHeader* header() const { return header_; }
    QList<LabProfileEntry*> entries() const { return entries_; }

private:
    OrderDetailsHeader* header_ = nullptr;
    QList<LabProfileEntry*> entries_;
};

} // namespace movra
