/*
 * Offers the lab profiles of the practice's devices as a grouped multi-select and keeps the chosen
 * ones in step with the owner. The use case does the reading: get() takes the groups from the box
 * repository, sorts them and turns them into options, while search() repeats that read and filters
 * the outcome. The widget wraps the multi-select and hands it parameters from innerParams() at
 * construction and on update(). A choice leaves through onChanged as plain profiles and reaches
 * m_selected when the owner passes it back through update().
 */
#include "core/components/features/lab_orders/lab_profile_combo_box.h"

#include "core/bloc/provider_scope.h"
#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/unknown_failure.h"

#include <algorithm>

namespace movra {

namespace {

constexpr IconGlyph kDeleteGlyph = 57355;

QString groupName(const LabProfileGroup& group)
{
    return group.kivoProfileId.translation();
}

// Lowers the text but not the query: a query with capitals would find nothing, so callers pass it
// in lower case. filtered() lowers it once for all comparisons.
bool contains(const QString& text, const QString& lowerQuery)
{
    return text.toLower().contains(lowerQuery);
}

// A parameter is found by its short name, or by its name when it has no short name.
bool parameterNameMatches(const LabProfileParameter& parameter, const QString& lowerQuery)
{
    if (parameter.shortName) {
        return contains(*parameter.shortName, lowerQuery);
    }
    return contains(parameter.name(), lowerQuery);
}

// Matches by the name of a parameter or by the profile's own translated name. Without a reference
// id the own name is empty, and the profile is then found through its parameters.
bool standardProfileMatches(const LabProfile& profile, const QString& lowerQuery)
{
    const bool byParameter = std::any_of(profile.parameters.begin(), profile.parameters.end(),
                                         [&](const auto& p) { return parameterNameMatches(p, lowerQuery); });
    const QString own = profile.labProfileReferenceId ? profile.labProfileReferenceId->translation() : QString();
    return byParameter || contains(own, lowerQuery);
}

// Unlike a standard profile, a single one is also searched by the translation of each parameter's
// id, while its own profile name is not looked at. A profile without parameters never matches.
bool singleProfileMatches(const LabProfile& profile, const QString& lowerQuery)
{
    return std::any_of(profile.parameters.begin(), profile.parameters.end(), [&](const LabProfileParameter& p) {
        return parameterNameMatches(p, lowerQuery) ||
               (p.labParameterId && contains(p.labParameterId->translation(), lowerQuery));
    });
}

// Keeps the order of groups and profiles and leaves out a group when none of its profiles match,
// so the results hold no group without entries. The input stays untouched; the kept profiles go
// into a copy of the group.
template<class Matches>
QList<LabProfileGroup> reduced(const QList<LabProfileGroup>& groups, Matches matches)
{
    QList<LabProfileGroup> result;
    for (const LabProfileGroup& group : groups) {
        QList<LabProfile> kept;
        for (const LabProfile& profile : group.deviceSpecificLabProfiles) {
            if (matches(profile)) {
                kept.append(profile);
            }
        }
        if (!kept.isEmpty()) {
            result.append(group.copyWith(std::nullopt, std::nullopt, kept));
        }
    }
    return result;
}

} // namespace

namespace lab_profile_groups {

// For example, groups typed single, kivo, single come back as the one kivo group in `first` and
// the two single groups, in their order, in `second`.
std::pair<QList<LabProfileGroup>, QList<LabProfileGroup>> split(const QList<LabProfileGroup>& groups)
{
    std::pair<QList<LabProfileGroup>, QList<LabProfileGroup>> parts;
    for (const LabProfileGroup& group : groups) {
        (group.groupType == LabProfileGroupType::single ? parts.second : parts.first).append(group);
    }
    return parts;
}

// Both sorts are stable, so profiles with equal sort keys and groups with equal names keep the
// order they came in. For example, sort keys 1, 5, 5, 3 become 5, 5, 3, 1, with the two fives in
// their former order.
QList<LabProfileGroup> sorted(QList<LabProfileGroup> groups)
{
    auto [standard, single] = split(groups);
    for (LabProfileGroup& group : standard) {
        std::stable_sort(group.deviceSpecificLabProfiles.begin(), group.deviceSpecificLabProfiles.end(),
                         [](const LabProfile& a, const LabProfile& b) { return a.sortKey() > b.sortKey(); });
    }
    // QString's operator< compares UTF-16 code units: upper case before lower case.
    std::stable_sort(standard.begin(), standard.end(),
                     [](const LabProfileGroup& a, const LabProfileGroup& b) { return groupName(a) < groupName(b); });
    standard.append(single);
    return standard;
}

QList<LabProfileGroup> filtered(const QList<LabProfileGroup>& groups, const QString& query)
{
    // An empty query is contained in every text: all standard groups then land in byName whole,
    // and the single groups keep each profile that has a parameter.
    const QString lowerQuery = query.toLower();
    const auto [standard, single] = split(groups);
    QList<LabProfileGroup> byName;
    QList<LabProfileGroup> others;
    // Each standard group goes into exactly one of the two lists, so a group found by its name
    // keeps all its profiles and cannot turn up a second time in reduced form.
    for (const LabProfileGroup& group : standard) {
        (contains(groupName(group), lowerQuery) ? byName : others).append(group);
    }
    const QList<LabProfileGroup> byProfile =
        reduced(others, [&](const LabProfile& p) { return standardProfileMatches(p, lowerQuery); });
    const QList<LabProfileGroup> bySingle =
        reduced(single, [&](const LabProfile& p) { return singleProfileMatches(p, lowerQuery); });
    // Sorted part by part: one sort over the joined list would mix the name matches with groups
    // found merely through one of their profiles.
    QList<LabProfileGroup> result = sorted(byName);
    result.append(sorted(byProfile));
    result.append(sorted(bySingle));
    return result;
}

QList<LabProfileComboBoxGroup> toOptions(const QList<LabProfileGroup>& groups)
{
    QList<LabProfileComboBoxGroup> result;
    for (const LabProfileGroup& group : groups) {
        LabProfileComboBoxGroup parent;
        parent.parent = group;
        for (const LabProfile& profile : group.deviceSpecificLabProfiles) {
            parent.options.append(labProfileComboBoxOption(profile));
        }
        result.append(parent);
    }
    return result;
}

LabProfileGroup groupOf(const LabProfile& profile)
{
    LabProfileGroup group;
    const bool standard = isStandardLabProfile(profile);
    // The dereference relies on isStandardLabProfile() holding only for profiles that have a
    // kivoProfileReferenceId. All other profiles get the same nil id and the single type.
    group.kivoProfileId = standard ? *profile.kivoProfileReferenceId : KivoProfileReferenceId(UniqueId::nilUuid());
    group.groupType = standard ? LabProfileGroupType::kivo : LabProfileGroupType::single;
    return group;
}

} // namespace lab_profile_groups

LabProfileComboBoxOption labProfileComboBoxOption(const LabProfile& profile)
{
    return LabProfileComboBoxOption{profile.label(), profile};
}

LabProfileComboBoxUseCase::LabProfileComboBoxUseCase(std::shared_ptr<BoxRepository> boxes) : m_boxes(std::move(boxes))
{
}

// The limit is ignored because the whole list is page 1. Any other page succeeds with an empty
// list, so a caller that pages onward finds no further entries and no error.
QCoro::Task<Result<LabProfileComboBoxUseCase::Groups>> LabProfileComboBoxUseCase::get(int, int page)
{
    if (page != 1) {
        co_return Result<Groups>::success({});
    }
    if (!m_boxes) {
        co_return Result<Groups>::failure(
            makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no box repository")));
    }
    // The coroutine keeps its own pointer, so an owned repository stays alive while the read is
    // suspended. After the await no member is touched.
    std::shared_ptr<BoxRepository> boxes = m_boxes;
    Result<QList<LabProfileGroup>> read = co_await boxes->readAvailableLabProfileGroups();
    if (read.isFailure()) {
        co_return Result<Groups>::failure(read.failure());
    }
    co_return Result<Groups>::success(lab_profile_groups::toOptions(lab_profile_groups::sorted(read.data())));
}

// Filters a fresh get() locally, so a repository failure is passed on unchanged. The options are
// taken back to their groups first, because filtered() works on groups.
QCoro::Task<Result<LabProfileComboBoxUseCase::Groups>> LabProfileComboBoxUseCase::search(int limit, int page,
                                                                                         QString query)
{
    Result<Groups> all = co_await get(limit, page);
    if (all.isFailure() || page != 1) {
        co_return all.isFailure() ? all : Result<Groups>::success({});
    }
    QList<LabProfileGroup> groups;
    for (const LabProfileComboBoxGroup& parent : all.data()) {
        if (parent.parent) {
            groups.append(*parent.parent);
        }
    }
    co_return Result<Groups>::success(lab_profile_groups::toOptions(lab_profile_groups::filtered(groups, query)));
}

QCoro::Task<Result<PaginatedData<LabProfileComboBoxGroup>>> LabProfileComboBoxUseCase::getPageForElement(
    LabProfileComboBoxGroup, int)
{
    co_return Result<PaginatedData<LabProfileComboBoxGroup>>::failure(makeFailure<UnknownFailure>(
        UnknownFailure::kCode, QStringLiteral("Unknown failure: no page lookup for lab profiles")));
}

LabProfileComboBox::LabProfileComboBox(LabProfileComboBoxParams params, QWidget* parent)
    : QWidget(parent)
    , m_params(std::move(params))
{
    setObjectName(QStringLiteral("labProfileComboBox"));
    // Has to happen before innerParams() runs below, since that builds the use case from
    // m_params.boxes.
    if (!m_params.boxes && parent) {
        if (BoxRepository* provided = findProvided<BoxRepository>(parent)) {
            // The empty owner makes this a non-owning pointer: the provider keeps the repository
            // and must outlive the reads made through it. A plain shared_ptr would delete an
            // object that belongs to someone else.
            m_params.boxes = std::shared_ptr<BoxRepository>(std::shared_ptr<BoxRepository>(), provided);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_multi = new Inner(innerParams(), this);
    layout->addWidget(m_multi);
}

void LabProfileComboBox::update(LabProfileComboBoxParams params)
{
    if (!params.boxes) {
        params.boxes = m_params.boxes;
    }
    // Compared before m_params is overwritten. Clearing m_selected makes innerParams() rebuild it
    // from the new selection.
    const bool selectionChanged = params.selectedLabProfiles != m_params.selectedLabProfiles;
    m_params = std::move(params);
    if (selectionChanged) {
        m_selected.clear();
    }
    m_multi->update(innerParams());
}

LabProfileComboBox::Inner::Params LabProfileComboBox::innerParams()
{
    if (!m_useCase) {
        m_useCase = std::make_shared<LabProfileComboBoxUseCase>(m_params.boxes);
    }
    // The same list object while the owner's selection is unchanged, so the field keeps its state.
    if (m_selected.isEmpty() && !m_params.selectedLabProfiles.isEmpty()) {
        // The owner hands over bare profiles, so the group of each entry is derived with
        // groupOf().
        for (const LabProfile& profile : m_params.selectedLabProfiles) {
            m_selected.append(
                LabProfileComboBoxSelectedOption{profile.label(), profile, lab_profile_groups::groupOf(profile)});
        }
    }
    Inner::Params p;
    p.label = L10n::current().lab_profile_internal_combo_box_label();
    p.useCase = m_useCase;
    p.selectedOptions = m_selected;
    // The callback is held by the multi-select's parameters and may outlive this widget; the
    // QPointer then reads null and the change is dropped.
    const QPointer<LabProfileComboBox> self(this);
    p.onChanged = [self](const QList<LabProfileComboBoxSelectedOption>& list) {
        if (!self) {
            return;
        }
        // m_selected is left alone here: it follows when the owner answers with update().
        QList<LabProfile> profiles;
        for (const LabProfileComboBoxSelectedOption& option : list) {
            profiles.append(option.value);
        }
        if (self->m_params.onChanged) {
            self->m_params.onChanged(profiles);
        }
    };
    p.itemBuilder = [](const LabProfileComboBoxOption& option, bool, bool, QWidget* parent) -> QWidget* {
        return MovraLabProfileComboBoxContent::internal(option.value, false, std::nullopt, parent);
    };
    p.selectedItemBuilder = [](const LabProfileComboBoxSelectedOption& option, std::function<void()> remove,
                               QWidget* parent) -> QWidget* {
        auto* entry = MovraLabProfileComboBoxContent::internal(
            option.value, true,
            MovraButtonActionIcon(kDeleteGlyph, std::move(remove),
                                  L10n::current().lab_profile_internal_delete_tooltip()),
            parent);
        entry->setObjectName(QStringLiteral("selectedLabProfile"));
        return entry;
    };
    p.parentBuilder = [](const LabProfileComboBoxGroup& group, QWidget* parent) -> QWidget* {
        // Single groups share one localized heading in place of a profile translation. An option
        // parent without a group gets an empty heading.
        const bool single = group.parent && group.parent->groupType == LabProfileGroupType::single;
        const QString name = single ? L10n::current().single_parameter_group_name()
                                    : (group.parent ? group.parent->kivoProfileId.translation() : QString());
        auto* header = new MovraText(MovraTextDef::bodyMedium(name), parent);
        header->setObjectName(QStringLiteral("labProfileGroupHeader"));
        return header;
    };
    p.isEnabled = m_params.isEnabled;
    p.indentOptions = false;
    p.searchDelay = m_params.searchDelay;
    return p;
}

} // namespace movra
