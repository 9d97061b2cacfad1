#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/repositories/lab_profile/domain/lab_profile.h"
#include "core/repositories/reference_lab/domain/reference_lab_entities.h"
#include "core/repositories/test_guide/domain/test_guide.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace movra {

class MovraButton;

// What one orderable lab test shows, computed without widgets so it can be checked alone.
struct MovraLabProfileComboBoxContentData
{
    QString title;
    std::optional<QString> tag;
    std::optional<QString> subtitle;
    std::optional<QString> secondSubtitle;
    // The small text after the title (the count of additional parameters).
    std::optional<QString> titleTrailing;
    // Already in display order.
    QList<LabProfileParameter> parameters;
    std::optional<QString> boxName;
    std::optional<QString> deviceName;
    std::optional<double> price;
    std::optional<QString> currencySymbol;
    bool isExternal = false;

    // The amount with its symbol; none without an amount or without a symbol.
    std::optional<QString> priceText() const;
    // Each listed parameter's name (", " after all but the last) and whether it belongs to the
    // maker's profile. Empty unless there is more than one parameter.
    QList<std::pair<QString, bool>> parameterLine() const;
    // "<box>  |  <device>"; none without a box name.
    std::optional<QString> boxLine() const;

    bool operator==(const MovraLabProfileComboBoxContentData&) const = default;
};

// A lab profile carrying a maker-profile identifier that is not the nil identifier.
bool isStandardLabProfile(const LabProfile& profile);
// The profile's parameters in display order: by group-and-parameter sort key compared as text.
QList<LabProfileParameter> sortedForDisplay(QList<LabProfileParameter> parameters);

// The one way an orderable lab test is drawn: an own lab profile (internal) or a reference-lab
// test-guide entry with its price (external). Read-only; the actions come from the caller.
class MovraLabProfileComboBoxContent : public QWidget
{
    Q_OBJECT
public:
    static MovraLabProfileComboBoxContentData internalData(const LabProfile& profile, bool isWrappedInContainer);
    static MovraLabProfileComboBoxContentData externalData(InvoiceRecipientType invoiceRecipient,
                                                           const TestGuide& entry);

    static MovraLabProfileComboBoxContent* internal(const LabProfile& profile, bool isWrappedInContainer = false,
                                                    std::optional<MovraButtonActionIcon> primaryAction = std::nullopt,
                                                    QWidget* parent = nullptr);
    static MovraLabProfileComboBoxContent* external(InvoiceRecipientType invoiceRecipient,
                                                    std::optional<MovraButtonActionIcon> primaryAction,
                                                    const TestGuide& entry, bool isWrappedInContainer = false,
                                                    std::optional<MovraButtonActionIcon> secondaryAction = std::nullopt,
                                                    QWidget* parent = nullptr);

    MovraLabProfileComboBoxContent(MovraLabProfileComboBoxContentData data, bool isWrappedInContainer,
                                   std::optional<MovraButtonActionIcon> primaryAction,
                                   std::optional<MovraButtonActionIcon> secondaryAction, QWidget* parent = nullptr);

    const MovraLabProfileComboBoxContentData& data() const { return m_data; }
    bool isWrappedInContainer() const { return m_wrapped; }
    QList<MovraButton*> actionButtons() const { return m_actionButtons; }

private:
    MovraLabProfileComboBoxContentData m_data;
    bool m_wrapped = false;
    QList<MovraButton*> m_actionButtons;
};

} // namespace movra
