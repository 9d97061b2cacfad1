#pragma once

#include "core/components/person_display/person_display_content.h"
#include "core/design/buttons/button_actions.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace movra {

class MovraAvatarBar;
class MovraInfoBar;

// One line for a patient: species icon, name, breed, age and weight.
class PatientDetails : public QWidget
{
    Q_OBJECT
public:
    PatientDetails(const PatientPtr& patient, std::optional<MovraButtonActionOnPressed> onPressed = {},
                   QWidget* parent = nullptr);
    const PatientDetailsContent& content() const { return m_content; }
    // Shows another patient in place, as a line made for it would (the press action stays);
    // false when this line cannot, and is then to be replaced by a new one.
    bool setPatient(const PatientPtr& patient);
    MovraAvatarBar* bar() const { return m_bar; }

private:
    PatientDetailsContent m_content;
    MovraAvatarBar* m_bar;
};

// One line for an owner: initials, name and address.
class PatientOwnerDetails : public QWidget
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
    MovraAvatarBar* bar() const { return m_bar; }

private:
    PatientOwnerDetailsContent m_content;
    MovraAvatarBar* m_bar;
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
