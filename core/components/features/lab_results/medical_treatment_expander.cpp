/*
 * Builds one treatment's row from the options it takes over: first the time tag with its
 * visibility watcher, then the avatar bar with the process item, then the content, and last the
 * expansion tile that receives all of these. The content is chosen once, in the constructor, so a
 * later change of the treatment needs a new widget. After construction the one thing still running
 * is the path from the watcher through onVisibilityChanged to the onRead callback.
 */
#include "core/components/features/lab_results/medical_treatment_expander.h"

#include "core/components/display_texts/display_texts.h"
#include "core/components/features/lab_results/lab_order_details.h"
#include "core/components/features/lab_results/lab_result_table_model.h"
#include "core/components/features/lab_results/medical_treatment_table.h"
#include "core/components/features/lab_results/visibility_watcher.h"
#include "core/components/glyphs/domain_glyphs.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/progress/movra_process_bar.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/formatter/date_time_format.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

QString MedicalTreatmentExpander::timeTagText(const MedicalTreatment& treatment)
{
    return QLatin1Char(' ') + DateTimeExtension::formattedTime(treatment.treatmentDateUtc.toQDateTime()) +
           QLatin1Char(' ') + QChar(0x200B);
}

MedicalTreatmentExpander::MedicalTreatmentExpander(MedicalTreatmentExpanderOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // Refers to the member, because `options` has been moved from by now and must not be read any
    // more.
    const MedicalTreatment& treatment = m_options.treatment;
    setObjectName(QStringLiteral("medicalTreatmentExpander"));

    auto* tag = new MovraTag(timeTagText(treatment));
    tag->setObjectName(QStringLiteral("medical-treatment-") + treatment.id.value());
    // The time reads as one piece; it is not wrapped to make room for the title.
    tag->setMinimumWidth(tag->sizeHint().width());
    m_tag = tag;
    // The watcher makes itself a child of the tag and so goes away with it. The tag has no parent
    // yet; the watcher notices its later move into the tile and follows the new ancestors.
    m_watcher = new VisibilityWatcher(tag, [this](double fraction) { onVisibilityChanged(fraction); });

    MovraAvatarBarOptions bar;
    bar.title = treatment.reason;
    // Without a user the name fields stay at their defaults and the subtitle is an empty string,
    // so the bar is still built.
    const HumanUserData person = m_options.user ? m_options.user->humanUserData() : HumanUserData{};
    bar.subtitle = m_options.user ? displayName(*m_options.user) : QString();
    bar.avatar = MovraCircularAvatar::initials(person.firstName, person.lastName);
    // The row keeps its height for any reason typed: two lines, then an ellipsis and the tooltip.
    bar.maxLines = 2;
    MovraProcessAction process;
    process.iconData = icon(treatment.detailedType);
    process.state = lab_results::processStateOf(treatment);
    process.hasDottedBorder = treatment.progressState == MedicalTreatmentProgressState::partialCompleted;
    process.showBadge = treatment.unread;
    auto* processItem = new MovraProcessItem(process);
    processItem->setObjectName(QStringLiteral("medicalTreatmentProcess"));
    bar.trailing = processItem;
    auto* avatarBar = new MovraAvatarBar(std::move(bar));
    avatarBar->setObjectName(QStringLiteral("medicalTreatmentBar"));

    // The order of the cases matters: results win over any order, and an external order is tried
    // before a plain one. If none applies, m_content stays null, the tile is given a null content
    // and content() returns null.
    if (lab_results::showsResults(treatment, m_options.showResults)) {
        m_content = new MedicalTreatmentTable(treatment, m_options.testGuides, m_options.tableActions);
    } else if (const ExternalLabOrder* order = treatment.externalLabOrder()) {
        m_content =
            new ExternalLabOrderDetails(*order, m_options.testGuides, m_options.onPrint, m_options.onTestGuideInfo);
    } else if (const LabOrder* order = treatment.labOrder()) {
        m_content = new LabOrderDetails(*order);
    }

    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    // as_const keeps the loop from detaching the list. Adding an action to the row makes
    // `trailing` its parent, which is how ownership is taken.
    for (QWidget* action : std::as_const(m_options.actions)) {
        trailingRow->addWidget(action);
    }

    m_tile = new MovraExpansionTile(MovraTileStatus::none, tag, avatarBar, {trailing}, m_content, true, 68,
                                    treatment.id.value(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tile);
}

void MedicalTreatmentExpander::onVisibilityChanged(double fraction)
{
    // Only the line seen as a whole counts as read.
    if (fraction == 1.0 && m_options.treatment.unread && m_options.onRead) {
        m_options.onRead();
    }
}

} // namespace movra
