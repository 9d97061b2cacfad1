/*
 * Shows the unit table with a pair of radio buttons per lab parameter, fed by a state holder the
 * view owns. Each new state goes through rebuild(), which replaces the whole content with a
 * progress indicator, a failure text or a new table. A pick in the table calls back into the state
 * holder, whose next state builds the table again. The radio buttons' object names carry the
 * keyboard focus from the old table to the new one, so they must stay unique and the same between
 * builds.
 */
#include "core/components/features/tenant_settings/unit_settings_view.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/grid/grid.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

// The three numbers are a cell's spans in the three layout sizes. They add up to 12 in each:
// 6+3+3+0 in the first two, 6+2+2+2 in the third. The factor has span 0 in the first two, so a
// change to one cell needs a matching change in another.
GridRow* tableRow(QWidget* parameter, QWidget* si, QWidget* conventional, QWidget* factor)
{
    return new GridRow({new GridItem(6, 6, 6, parameter), new GridItem(3, 3, 2, si),
                        new GridItem(3, 3, 2, conventional), new GridItem(0, 0, 2, factor)},
                       GridRow::MainAxisAlignment::start);
}

// A one-line text set on the middle of a line as high as the unit choices beside it: the radio
// buttons draw their labels on their middle, and a text at the top of its cell stood higher.
QWidget* onTheLineOfTheChoices(QWidget* text, const QWidget* choice)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    holder->setMinimumHeight(choice->sizeHint().height());
    return holder;
}

QWidget* separator()
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 4, 0, 4);
    // The design system's divider in the theme's divider colour; a plain frame line took the
    // text colour, a black (white in the dark theme) rule across the table.
    auto* line = new MovraDivider(MovraDividerOptions{}, holder);
    line->setObjectName(QStringLiteral("unitSettingsSeparator"));
    layout->addWidget(line);
    return holder;
}

} // namespace

UnitSettingsTable::UnitSettingsTable(const QList<ParameterConfiguration>& configurations, bool isAdministrator,
                                     OnChange onChange, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The list follows the width of the visible area instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* list = new QWidget(scroll);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    const L10nInternal& texts = L10n::current();
    bool first = true;
    // Counts on across the groups, so names do not repeat within a table: after a first group of
    // two rows, the next group starts with "siUnit2".
    int rowIndex = 0;
    // The header row is added with the first group, so an empty list gives an empty table without
    // a header.
    for (const UnitSettingsGroup& group : unitSettingsGroups(configurations)) {
        if (first) {
            layout->addWidget(
                tableRow(new MovraText(texts.history_table_header_parameter(), TextLevel::labelLarge),
                         new MovraText(texts.unit_settings_si_header(), TextLevel::labelLarge),
                         new MovraText(texts.unit_settings_conventional_header(), TextLevel::labelLarge),
                         new MovraText(texts.unit_settings_conversion_factor_header(), TextLevel::labelLarge)));
            first = false;
        } else {
            layout->addWidget(separator());
        }
        layout->addSpacing(12);
        // Parameters the catalogue files under no group read under "Other", as in the history table.
        const QString groupTitle = group.groupId.value().isEmpty()
                                       ? L10n::current().history_table_parameter_group_default_title()
                                       : group.groupId.translation();
        auto* heading = new MovraText(MovraTextDef::bodySmall(groupTitle));
        heading->setObjectName(QStringLiteral("unitSettingsGroupTitle"));
        layout->addWidget(heading);
        layout->addSpacing(12);
        bool firstRow = true;
        for (const ParameterConfiguration& configuration : group.rows) {
            if (!firstRow) {
                layout->addWidget(separator());
            }
            firstRow = false;
            const bool enabled = unitChoiceEnabled(configuration, isAdministrator);
            // The unit in use, as an int like the value each button is given below, so that the
            // two can be compared.
            const QVariant active = QVariant::fromValue(int(configuration.activeUnitType));
            // Makes a button's callback. It is empty when the row may not be changed or nobody
            // listens. The configuration is captured by value because the groups looped over here
            // are gone once the constructor returns, while the buttons live on.
            const auto choose = [onChange, configuration,
                                 enabled](UnitType unit) -> std::function<void(const QVariant&)> {
                if (!enabled || !onChange) {
                    return {};
                }
                return [onChange, configuration, unit](const QVariant&) { onChange(configuration, unit); };
            };
            // A name "Glucose" with the short name "GLU" reads "Glucose (GLU)"; without a
            // translated name the short name stands alone.
            const QString name = configuration.labParameterId.translation();
            auto* parameter = new MovraText(MovraTextDef::bodyLarge(
                name.isEmpty() ? configuration.parameterShortName
                               : name + QStringLiteral(" (") + configuration.parameterShortName + QLatin1Char(')')));
            auto* si =
                new MovraRadioButton(configuration.siUnit, int(UnitType::siUnit), active, choose(UnitType::siUnit));
            auto* conventional = new MovraRadioButton(configuration.conventionalUnit, int(UnitType::conventionalUnit),
                                                      active, choose(UnitType::conventionalUnit));
            si->setObjectName(QStringLiteral("siUnit%1").arg(rowIndex));
            conventional->setObjectName(QStringLiteral("conventionalUnit%1").arg(rowIndex));
            // Each row has a group of its own, which rebuild() finds again through one of its
            // buttons.
            new MovraRadioGroup({si, conventional}, this);
            auto* factor = new MovraText(
                MovraTextDef::bodySmall(NumberFormatterExtension::roundedString(configuration.factorSiToConventional)));
            factor->setObjectName(QStringLiteral("conversionFactor%1").arg(rowIndex));
            ++rowIndex;
            layout->addWidget(tableRow(parameter, si, conventional, onTheLineOfTheChoices(factor, si)));
        }
    }
    // Takes up the spare height, so a short table stays at the top.
    layout->addStretch(1);
    // The scroll area takes ownership of the container.
    scroll->setWidget(new GridContainer(list));
}

UnitSettings::UnitSettings(std::shared_ptr<LabDataRepository> labData, std::function<bool()> isAdministrator,
                           QWidget* parent)
    : QWidget(parent)
    , m_cubit(new TenantUnitSettingsCubit(std::move(labData), this))
    , m_isAdministrator(std::move(isAdministrator))
{
    // The failure listener below is given the state holder's type and not the object, so the
    // holder is provided first.
    ProviderScope::of(this)->provide<TenantUnitSettingsCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    // Becomes null when the state holder is destroyed, so a late callback does nothing.
    QPointer<TenantUnitSettingsCubit> cubit(m_cubit);
    // Closing the error box reads the configuration again, so the table shows what is stored.
    layout->addWidget(new BlocFailureListener<TenantUnitSettingsCubit>(body, this, [cubit](const auto&) {
        if (cubit) {
            cubit->start(cubit->init());
        }
    }));
    // The first state is a loading one, so the progress indicator shows before the read starts.
    // Subscribing comes before start(), so that no state of the read is missed.
    rebuild(m_cubit->state());
    m_cubit->subscribe(
        this, [this](const TenantUnitSettingsState&, const TenantUnitSettingsState& current) { rebuild(current); });
    m_cubit->start(m_cubit->init());
}

void UnitSettings::rebuild(const TenantUnitSettingsState& state)
{
    QWidget* next = nullptr;
    // Loading is checked before the failure, so an error left in the state does not cover the
    // progress indicator during a new read. A failure in turn replaces the table, even when the
    // state still holds a list.
    if (state.isLoading) {
        next = new MovraProgressIndicator(true);
    } else if (state.failure) {
        next = new MovraText(MovraTextDef::bodyLarge(state.failure->message()));
    } else {
        QPointer<TenantUnitSettingsCubit> cubit(m_cubit);
        // Without a function to ask, the user counts as no administrator and the choices get no
        // callbacks.
        next = new UnitSettingsTable(state.parameterConfigurations, m_isAdministrator && m_isAdministrator(),
                                     [cubit](const ParameterConfiguration& configuration, UnitType unit) {
                                         if (cubit) {
                                             // The returned task is not awaited; a failed save
                                             // comes back as a state with a failure.
                                             cubit->changeParametersActiveUnit(configuration, unit);
                                         }
                                     });
    }
    next->setObjectName(QStringLiteral("unitSettingsContent"));
    // A unit chosen by keyboard builds the table anew: the focus stays on that row's choice.
    QWidget* focused = QApplication::focusWidget();
    // Must be read before the old content is hidden, since hiding a widget takes its focus away.
    // The name is kept, not the pointer, because the new table has other widgets.
    const QString focusedChoice = m_content && focused && m_content->isAncestorOf(focused) ? focused->objectName()
                                                                                           : QString();
    if (m_content) {
        // The old content may still be running the click that led here, so it is deleted later and
        // not at once. Hidden, it takes no room in the layout until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = next;
    m_body->addWidget(next);
    if (!focusedChoice.isEmpty()) {
        next->show(); // the layout would show it only later, too late to take the focus
        // Finds nothing when the new content is the progress indicator or the failure text; the
        // focus is not restored then.
        if (auto* choice = next->findChild<MovraRadioButton*>(focusedChoice)) {
            // The group's stop() is preferred as the focus target; the named button itself is used
            // where there is no group or no stop.
            MovraRadioGroup* group = MovraRadioGroup::of(choice);
            (group && group->stop() ? group->stop() : choice)->setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace movra
