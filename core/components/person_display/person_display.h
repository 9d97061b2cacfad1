#pragma once

#include "core/components/person_display/person_display_content.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/buttons/button_actions.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace movra {

class MovraInfoBar;

// One line for a patient: species icon, name, breed, age and weight. The line is the avatar bar
// itself, not a widget around one: a list shows one in every row.
class PatientDetails : public MovraAvatarBar
{
    Q_OBJECT
public:
    PatientDetails(const PatientPtr& patient, std::optional<MovraButtonActionOnPressed> onPressed = {},
                   QWidget* parent = nullptr);
    const PatientDetailsContent& content() const { return m_content; }
    // Shows another patient in place, as a line made for it would (the press action stays);
    // false when this line cannot, and is then to be replaced by a new one.
    bool setPatient(const PatientPtr& patient);

private:
    PatientDetails(PatientDetailsContent content, std::optional<MovraButtonActionOnPressed> onPressed, QWidget* parent);

    PatientDetailsContent m_content;
};

// One line for an owner: initials, name and address (the avatar bar itself, as above).
class PatientOwnerDetails : public MovraAvatarBar
{
    Q_OBJECT
public:
    PatientOwnerDetails(const PatientOwnerPtr& owner, std::optional<MovraButtonActionOnPressed> onPressed = {},
                        QWidget* parent = nullptr);
    const PatientOwnerDetailsContent& content() const { return m_content; }
    // Shows another owner in place, as a line made for them would (the press action stays);
    // false when this line cannot (initials that appear or vanish), and is then to be
    // replaced by a new one.
    bool setOwner(const PatientOwnerPtr& owner);

private:
    PatientOwnerDetails(PatientOwnerDetailsContent content, std::optional<MovraButtonActionOnPressed> onPressed,
                        QWidget* parent);

    PatientOwnerDetailsContent m_content;
};

// The owner with one of the owner's patients: the owner's initials, and the patient's species
// icon as a second avatar when there is a patient.
class PatientOwnerAndPatientItem : public QWidget
{
    Q_OBJECT
public:
    PatientOwnerAndPatientItem(PatientOwnerPtr owner, const PatientPtr& patient = nullptr,
                               std::optional<MovraButtonActionIcon> actionIcon = {}, int maxLines = 0,
                               QWidget* parent = nullptr);
    const OwnerAndPatient& ownerAndPatient() const { return m_value; }
    MovraAvatarBar* bar() const { return m_bar; }

    // The avatar bar of a computed value.
    static MovraAvatarBar* build(const OwnerAndPatient& value, QWidget* parent = nullptr);

private:
    OwnerAndPatient m_value;
    MovraAvatarBar* m_bar;
};

// The information bars under a patient in a sidebar.
class PatientSidebarItemInfoItem
{
public:
    PatientSidebarItemInfoItem() = delete;
    static QList<MovraInfoBar*> items(const ActionCallback& addWeight, const Patient& patient,
                                      const IntlFormatter::Clock& clock = {});
};

} // namespace movra
