#pragma once

#include "core/repositories/lab_data/domain/text_element.h"
#include "tulm_api/identifiers/reference_data_id.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace movra {

enum class ResultLineType { test = 0, microbiology = 1 };

// The encoded still image of a result line.
struct LabResultImageData
{
    QByteArray stillImageData;
    bool operator==(const LabResultImageData&) const = default;
};

struct LabResultImage
{
    qint64 width = 0;
    qint64 height = 0;
    qint64 colorDept = 0;
    qint64 resolutionX = 0;
    qint64 resolutionY = 0;
    qint64 sizeInBytes = 0;
    LabResultImageData imageData;

    bool operator==(const LabResultImage&) const = default;
};

// One line of a lab result.
struct LabResultLine
{
    QString employee;
    QString lineDescription;
    QString labParameterShortName;
    std::optional<double> valueNumeric;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<QString> minMax;
    std::optional<QString> sampleMaterial;
    std::optional<QString> sampleMaterialCode;
    std::optional<QString> indicator;
    std::optional<QString> unit;
    std::optional<LabResultImage> image;
    std::optional<LabProfileParameterReferenceId> labParameterId;
    std::optional<ParameterGroupReferenceId> parameterGroupId;
    std::optional<qint64> parameterGroupSortKey;
    std::optional<qint64> sortKey;
    QList<TextElement> valueTextFormatted;
    QList<TextElement> remarkFormatted;
    ResultLineType resultLineType = ResultLineType::test;

    // "<group>_<sort>", an absent key written as "null": the order of lines in the result tables.
    QString groupAndParameterSortKey() const;

    bool operator==(const LabResultLine&) const = default;
};

struct LabResultChartPoint
{
    double x = 0.0;
    double y = 0.0;
    bool operator==(const LabResultChartPoint&) const = default;
};

// A named position on the x axis of a curve.
struct LabResultCurveMarker
{
    QString name;
    double x = 0.0;
    bool operator==(const LabResultCurveMarker&) const = default;
};

struct LabResultScatterSeries
{
    QString name;
    QColor color;
    QList<LabResultChartPoint> points;
    bool operator==(const LabResultScatterSeries&) const = default;
};

enum class LabResultChartDataType { curve = 0, scatter = 1 };

// One chart of a lab result: a curve (points and markers) or a scatter plot (series).
struct LabResultChartData
{
    QString name;
    QString unitX;
    QString unitY;
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    QList<LabResultScatterSeries> scatterSeries;
    QList<LabResultCurveMarker> markers;
    QList<LabResultChartPoint> points;
    LabResultChartDataType type = LabResultChartDataType::curve;

    // Every field but `type`: a curve and a scatter plot with equal contents are equal.
    bool operator==(const LabResultChartData& other) const
    {
        return name == other.name && unitX == other.unitX && unitY == other.unitY && minX == other.minX &&
               maxX == other.maxX && minY == other.minY && maxY == other.maxY && scatterSeries == other.scatterSeries &&
               markers == other.markers && points == other.points;
    }
};

} // namespace movra
