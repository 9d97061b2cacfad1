#pragma once

#include "core/repositories/lab_data/domain/text_element.h"
#include "tulm_api/conversions/date_time.h"
#include "tulm_api/identifiers/reference_data_id.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

// One dated value of one lab parameter.
struct LabResultHistory
{
    qint64 parameterGroupSortKey = 0;
    qint64 sortKey = 0;
    DateTime dateTimeUtc;
    std::optional<double> valueNumeric;
    std::optional<double> min;
    std::optional<double> max;
    // Never the empty text.
    std::optional<QString> minMax;
    QString unit;
    QList<TextElement> valueTextFormatted;
    QString labParameterShortName;
    LabProfileParameterReferenceId labParameterId;
    ParameterGroupReferenceId parameterGroupId;
    QString labParameterName;
    // The entries of one parameter share it; the patient history groups by it.
    QString groupingKey;

    bool operator==(const LabResultHistory&) const = default;
};

// The lab values of a treatment's patient over time, in the backend's order.
struct LabHistory
{
    QList<LabResultHistory> entries;
    bool operator==(const LabHistory&) const = default;
};

enum class UnitType { siUnit = 0, conventionalUnit = 1 };

// The practice's unit setting of one lab parameter.
struct ParameterConfiguration
{
    LabProfileParameterReferenceId labParameterId;
    QString parameterShortName;
    QString siUnit;
    QString conventionalUnit;
    double factorSiToConventional = 0.0;
    ParameterGroupReferenceId parameterGroupId;
    qint64 parameterGroupSortKey = 0;
    qint64 sortKey = 0;
    UnitType activeUnitType = UnitType::siUnit;

    // False only when both units are the same text and the factor is exactly 1.
    bool isChangeable() const { return !(siUnit == conventionalUnit && factorSiToConventional == 1.0); }
    // "<group>_<sort>".
    QString groupAndParameterSortKey() const
    {
        return QString::number(parameterGroupSortKey) + QLatin1Char('_') + QString::number(sortKey);
    }

    bool operator==(const ParameterConfiguration&) const = default;
};

} // namespace movra
