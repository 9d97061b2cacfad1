#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QWidget>

#include "core/design/lab_result_table/table_model.h"
#include "core/repositories/lab_data/domain/lab_order_result.h"
#include "core/repositories/medical_care/domain/medical_treatment.h"
#include "core/repositories/test_guide/domain/test_guide.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace movra {

namespace kivo_table {
class KivoTable;
}

// The lab's notes on the whole order: a title and the formatted texts.
class MedicalTreatmentLabResultOrderNotes : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalTreatmentLabResultOrderNotes(const QList<TextElement>& orderNotes, QWidget* parent = nullptr);
};

// One lab result as the fixed lab-result table: one row per line, grouped and ordered.
class MedicalTreatmentLabResultTable : public QWidget
{
    Q_OBJECT
public:
    MedicalTreatmentLabResultTable(const QString& heading, const QString& subtitleLine, const QString& title,
                                   const QList<LabResultLine>& lines, bool keepLineOrder,
                                   const QList<kivo_table::TableAction>& tableActions, QWidget* parent = nullptr);

    kivo_table::KivoTable* table() const { return m_table; }

private:
    kivo_table::KivoTable* m_table = nullptr;
};

// One block per lab result of the treatment (its table, then its charts), then the order notes.
class MedicalTreatmentLabResultList : public QWidget
{
    Q_OBJECT
public:
    MedicalTreatmentLabResultList(const QString& heading, const QString& subtitleLine, const QString& title,
                                  const MedicalTreatment& treatment, const QList<kivo_table::TableAction>& tableActions,
                                  QWidget* parent = nullptr);

    QList<MedicalTreatmentLabResultTable*> tables() const { return m_tables; }

private:
    QList<MedicalTreatmentLabResultTable*> m_tables;
};

// A treatment's lab results with the headline made from its order.
class MedicalTreatmentTable : public QWidget
{
    Q_OBJECT
public:
    MedicalTreatmentTable(const MedicalTreatment& treatment, const QList<TestGuide>& testGuides,
                          const QList<kivo_table::TableAction>& tableActions, QWidget* parent = nullptr);

    MedicalTreatmentLabResultList* list() const { return m_list; }

private:
    MedicalTreatmentLabResultList* m_list = nullptr;
};

} // namespace movra
