#pragma once

// Qt before anything that pulls in <coroutine> or <concepts> (moc).
#include <QObject>
#include <QWidget>

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/animal_edit/animal_identification_cubit.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraInputHighlightList;
class MovraTextFormField;

// One identification row: its type (required once a number is typed) and its number.
class IdentificationFeatureInput : public QWidget
{
    Q_OBJECT
public:
    IdentificationFeatureInput(const IdentificationFeature& feature, const QList<IdentificationFeatureType>& types,
                               std::function<void(const IdentificationFeature&)> onChanged, QWidget* parent = nullptr);

    void setFeature(const IdentificationFeature& feature);
    const IdentificationFeature& feature() const { return m_feature; }
    MovraSimpleComboBox<QString>* typeField() const { return m_type; }
    MovraTextFormField* numberField() const { return m_number; }

private:
    MovraSimpleComboBoxParams<QString> typeParams() const;

    IdentificationFeature m_feature;
    QList<IdentificationFeatureType> m_types;
    std::function<void(const IdentificationFeature&)> m_onChanged;
    MovraSimpleComboBox<QString>* m_type = nullptr;
    MovraTextFormField* m_number = nullptr;
};

// The editable list of identification rows with the add link below; a single row cannot be deleted.
class IdentificationFeatureInputList : public QWidget
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void()> onAdd;
        std::function<void(const IdentificationFeature&)> onUpdate;
        std::function<void(const IdentificationFeature&)> onDelete;
    };

    IdentificationFeatureInputList(QList<IdentificationFeatureType> types, QList<IdentificationFeature> rows,
                                   Callbacks callbacks, QWidget* parent = nullptr);

    // Rebuilds the rows when their identifiers or the types change, else updates them in place.
    void setData(const QList<IdentificationFeatureType>& types, const QList<IdentificationFeature>& rows);

    MovraInputHighlightList* list() const { return m_list; }
    QList<IdentificationFeatureInput*> inputs() const;

private:
    static QStringList idsOf(const QList<IdentificationFeature>& rows);

    QList<IdentificationFeatureType> m_types;
    QList<IdentificationFeature> m_rows;
    Callbacks m_callbacks;
    QWidget* m_host = nullptr;
    MovraInputHighlightList* m_list = nullptr;
    QList<QPointer<IdentificationFeatureInput>> m_inputs;
    void rebuild();
};

// Identification and appearance of a single animal: the feature rows, the coat type and the colour.
class AnimalIdentificationForm : public QWidget
{
    Q_OBJECT
public:
    struct Values
    {
        QList<IdentificationFeatureType> identificationFeatureTypeList;
        QList<AnimalCoatOfHairReference> animalCoatOfHairList;
        QList<IdentificationFeature> identificationFeatures;
        std::optional<AnimalCoatOfHairReference> coatOfHair;
        QString hairColor;
    };
    struct Callbacks
    {
        std::function<void(const QList<IdentificationFeature>&)> onFeaturesChanged;
        std::function<void(const std::optional<AnimalCoatOfHairReference>&)> onCoatOfHairChanged;
        std::function<void(const std::optional<QString>&)> onHairColorChanged;
    };

    AnimalIdentificationForm(Values values, Callbacks callbacks, QWidget* parent = nullptr);
    ~AnimalIdentificationForm() override;

    // The dialog's new values: each changed one goes to its setter.
    void setValues(const Values& values);

    AnimalIdentificationCubit* cubit() const { return m_cubit; }
    IdentificationFeatureInputList* featureList() const { return m_features; }
    MovraSimpleComboBox<QString>* coatOfHairField() const { return m_coat; }
    MovraTextFormField* hairColorField() const { return m_color; }

private:
    MovraSimpleComboBoxParams<QString> coatParams() const;
    void render(const AnimalIdentificationState& previous, const AnimalIdentificationState& current);

    Values m_values;
    Callbacks m_callbacks;
    AnimalIdentificationCubit* m_cubit;
    IdentificationFeatureInputList* m_features = nullptr;
    MovraSimpleComboBox<QString>* m_coat = nullptr;
    MovraTextFormField* m_color = nullptr;
};

// The identification rows of a population, offered the livestock types it reads itself. Apart
// from the single animal's form on purpose: a population has no coat or colour, and its types
// arrive after it is shown.
class AnimalIdentificationPopulationForm : public QWidget
{
    Q_OBJECT
public:
    AnimalIdentificationPopulationForm(std::shared_ptr<const IdentificationFeatureTypeRepository> repository,
                                       QList<IdentificationFeature> features,
                                       std::function<void(const QList<IdentificationFeature>&)> onChanged,
                                       QWidget* parent = nullptr);
    ~AnimalIdentificationPopulationForm() override;

    void setIdentificationFeatures(const QList<IdentificationFeature>& features);

    AnimalIdentificationPopulationCubit* cubit() const { return m_cubit; }
    IdentificationFeatureInputList* featureList() const { return m_features; }

private:
    QList<IdentificationFeature> m_given;
    AnimalIdentificationPopulationCubit* m_cubit;
    IdentificationFeatureInputList* m_features = nullptr;
};

} // namespace movra
