#pragma once

#include "core/components/features/patient_history/domain/parameter_history_graph_model.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QWidget>

namespace movra {

// The course of one lab parameter: the outer and inner reference bands over the whole span,
// then the value line with the points outside their own range marked.
class ParameterHistoryGraph : public QWidget
{
    Q_OBJECT
public:
    explicit ParameterHistoryGraph(ParameterHistoryGraphModel model, QWidget* parent = nullptr);
    explicit ParameterHistoryGraph(const ParameterHistory& parameter, QWidget* parent = nullptr)
        : ParameterHistoryGraph(ParameterHistoryGraphModel::build(parameter), parent)
    {
    }

    const ParameterHistoryGraphModel& model() const { return m_model; }
    // Where the values are plotted at the current size (empty when there is no room or no span),
    // and where each point of the value line lies in it.
    QRect plotArea() const;
    QList<QPointF> pointPositions() const;

    QSize sizeHint() const override { return {480, 240}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width / 2; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Geometry
    {
        QRect area;
        QRect plot;
        HistoryValueAxis valueAxis;

        double xOf(const ParameterHistoryGraphModel& model, const DateTime& x) const;
        double yOf(double y) const;
    };
    Geometry geometry() const;

    ParameterHistoryGraphModel m_model;
};

} // namespace movra
