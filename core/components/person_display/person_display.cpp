/*
 * Builds the avatar bars that show a patient, an owner or both, from contents computed without
 * widgets, and turns a patient's sidebar entries into information bars. The two one-line classes
 * compute a content record, derive the base bar's options from it and then keep it. Their setters
 * run the same computation again and push the result into the existing avatar and texts, reporting
 * false when that cannot be done. The combined item instead wraps a bar made by its static build
 * function.
 */
#include "core/components/person_display/person_display.h"

#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"

#include <QVBoxLayout>

namespace movra {

namespace {

// The layout installs itself on the host and makes the child the host's child, so the host owns
// both; without margins the child fills it edge to edge.
void placeAlone(QWidget* host, QWidget* child)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

// A limit of 0 lines means no limit: the texts are never hidden.
std::optional<int> lineLimit(int maxLines)
{
    // A negative number counts as no limit too: 2 gives a limit of 2, while 0 and -1 give none.
    return maxLines > 0 ? std::optional(maxLines) : std::nullopt;
}

// A patient or an owner takes one line for the name and one for the summary; a longer text ends
// in an ellipsis and shows whole in its tooltip.
constexpr int kDetailsLines = 1;

} // namespace

namespace {

MovraAvatarBarOptions patientBarOptions(const PatientDetailsContent& content,
                                        std::optional<MovraButtonActionOnPressed> onPressed)
{
    MovraAvatarBarOptions options;
    options.avatar = MovraCircularAvatar::icon(content.glyph);
    options.title = content.title;
    options.subtitle = content.subtitle;
    options.onPressed = std::move(onPressed);
    options.maxLines = kDetailsLines;
    return options;
}

MovraAvatarBarOptions ownerBarOptions(const PatientOwnerDetailsContent& content,
                                      std::optional<MovraButtonActionOnPressed> onPressed)
{
    MovraAvatarBarOptions options;
    options.avatar = MovraCircularAvatar::initials(content.initialsFirstName, content.initialsLastName);
    options.title = content.title;
    options.subtitle = content.subtitle;
    options.onPressed = std::move(onPressed);
    options.maxLines = kDetailsLines;
    return options;
}

} // namespace

// A null patient gives a default content: glyph 0 and empty texts.
PatientDetails::PatientDetails(const PatientPtr& patient, std::optional<MovraButtonActionOnPressed> onPressed,
                               QWidget* parent)
    : PatientDetails(patient ? patientDetailsContent(*patient) : PatientDetailsContent{}, std::move(onPressed), parent)
{
}

// Base classes are initialised before members, so the options take what they need from the content
// before it is moved into m_content; the options helper must leave it intact.
PatientDetails::PatientDetails(PatientDetailsContent content, std::optional<MovraButtonActionOnPressed> onPressed,
                               QWidget* parent)
    : MovraAvatarBar(patientBarOptions(content, std::move(onPressed)), parent)
    , m_content(std::move(content))
{
}

PatientOwnerDetails::PatientOwnerDetails(const PatientOwnerPtr& owner,
                                         std::optional<MovraButtonActionOnPressed> onPressed, QWidget* parent)
    : PatientOwnerDetails(owner ? patientOwnerDetailsContent(*owner) : PatientOwnerDetailsContent{},
                          std::move(onPressed), parent)
{
}

PatientOwnerDetails::PatientOwnerDetails(PatientOwnerDetailsContent content,
                                         std::optional<MovraButtonActionOnPressed> onPressed, QWidget* parent)
    : MovraAvatarBar(ownerBarOptions(content, std::move(onPressed)), parent)
    , m_content(std::move(content))
{
}

bool PatientDetails::setPatient(const PatientPtr& patient)
{
    PatientDetailsContent next = patient ? patientDetailsContent(*patient) : PatientDetailsContent{};
    auto* avatar = qobject_cast<MovraCircularAvatar*>(leading());
    // Steps that can fail run first, so on false the title and m_content are still the old ones.
    // The icon may have changed by then, which is why the caller must replace the line instead of
    // keeping it.
    if (!avatar || !avatar->setIcon(next.glyph) || !setSubtitle(next.subtitle)) {
        return false;
    }
    setTitle(next.title);
    m_content = std::move(next);
    return true;
}

bool PatientOwnerDetails::setOwner(const PatientOwnerPtr& owner)
{
    PatientOwnerDetailsContent next = owner ? patientOwnerDetailsContent(*owner) : PatientOwnerDetailsContent{};
    auto* avatar = qobject_cast<MovraCircularAvatar*>(leading());
    if (!avatar || !avatar->setText(avatarInitials(next.initialsFirstName, next.initialsLastName)) ||
        !setSubtitle(next.subtitle)) {
        return false;
    }
    setTitle(next.title);
    m_content = std::move(next);
    return true;
}

// m_value is declared before m_bar and so is ready when build reads it; swapping the two fields
// would build the bar from an uninitialised value.
PatientOwnerAndPatientItem::PatientOwnerAndPatientItem(PatientOwnerPtr owner, const PatientPtr& patient,
                                                       std::optional<MovraButtonActionIcon> actionIcon, int maxLines,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_value(OwnerAndPatient::compute(std::move(owner), patient, std::move(actionIcon), maxLines))
    , m_bar(build(m_value))
{
    placeAlone(this, m_bar);
}

MovraAvatarBar* PatientOwnerAndPatientItem::build(const OwnerAndPatient& value, QWidget* parent)
{
    MovraAvatarBarOptions options;
    options.avatar = MovraCircularAvatar::initials(value.owner ? value.owner->firstName() : QString(),
                                                   value.owner ? value.owner->lastName() : QString());
    // The glyph alone does not tell, since compute sets one for unknown species when there is no
    // patient.
    if (value.hasPatient) {
        options.secondAvatar = MovraCircularAvatar::icon(value.glyph);
    }
    options.title = value.title;
    options.subtitle = value.subtitle;
    options.primaryAction = value.action;
    options.maxLines = lineLimit(value.maxLines);
    return new MovraAvatarBar(std::move(options), parent);
}

// The bars keep the order of the computed infos. No parent is passed to them, so the caller has to
// put them into a widget that takes them over.
QList<MovraInfoBar*> PatientSidebarItemInfoItem::items(const ActionCallback& addWeight, const Patient& patient,
                                                       const IntlFormatter::Clock& clock)
{
    QList<MovraInfoBar*> bars;
    for (const SidebarInfo& info : patientSidebarInfos(addWeight, patient, clock)) {
        bars << MovraInfoBar::sidebar(info.glyph, info.text, info.title, info.trailing);
    }
    return bars;
}

} // namespace movra
