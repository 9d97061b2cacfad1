/*
 * Offers the cases of a patient in a combo box and, through a footer entry, lets a new case be
 * created and chosen. A created case comes back as an id only, so the cubit reads the case and
 * then its veterinarian and emits the pair as its state. The widget's subscriber copies that state
 * into the combo box and tells the owner. A pick by the user skips the cubit and goes from the
 * combo box straight to the owner.
 */
#include "core/components/combo_box_domain/medical_case_combo_box.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/components/display_texts/display_texts.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/validation/validators.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

namespace {

// Draws a case both in the option row and as the chosen value. Without a user the initials come
// from empty names and the subtitle is blank.
MovraAvatarBar* caseBar(const MedicalCaseWithResponsibleUser& value, QWidget* parent)
{
    MovraAvatarBarOptions o;
    const HumanUserData data = value.user ? value.user->humanUserData() : HumanUserData{};
    o.avatar = MovraCircularAvatar::initials(data.firstName, data.lastName);
    o.title = value.medicalCase.reason;
    o.subtitle = value.user ? displayName(*value.user) : QString();
    return new MovraAvatarBar(o, parent);
}

} // namespace

GetMedicalCasesCubit::GetMedicalCasesCubit(ReadCase readCase, ReadUser readUser, QObject* parent)
    : KivoCubitBase(GetMedicalCasesState{}, parent)
    , m_readCase(std::move(readCase))
    , m_readUser(std::move(readUser))
{
}

GetMedicalCasesCubit* GetMedicalCasesCubit::over(std::shared_ptr<MedicalCareRepository> medicalCare,
                                                 std::shared_ptr<MovraUserRepository> users, QObject* parent)
{
    // The lambdas hold shared pointers, so the repositories live at least as long as the cubit
    // that reads through them.
    return new GetMedicalCasesCubit(
        [medicalCare](MedicalCaseId id) { return medicalCare->readMedicalCase(std::move(id)); },
        [users](UserId id) { return users->readUser<MovraUserHuman>(std::move(id)); }, parent);
}

void GetMedicalCasesCubit::updateInitialOption(std::optional<MedicalCaseWithResponsibleUser> option)
{
    GetMedicalCasesState next = state();
    next.initialOption = std::move(option);
    emitState(std::move(next));
}

QCoro::Task<> GetMedicalCasesCubit::loadInitialOption(std::optional<MedicalCaseId> id)
{
    // A newer choice supersedes a read still running.
    return loadInSteps([this, id = std::move(id)](const LoadRun& run) { return readInitialOption(run, id); });
}

QCoro::Task<> GetMedicalCasesCubit::readInitialOption(LoadRun run, std::optional<MedicalCaseId> id)
{
    if (!id) {
        updateInitialOption(std::nullopt);
        co_return;
    }
    GetMedicalCasesState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    const auto readCase = m_readCase;
    const auto readUser = m_readUser;
    // The reads run one after the other, because the second needs the veterinarianId from the
    // first.
    const Result<MedicalCase> medicalCase = co_await run.read([&] { return readCase(*id); });
    FailurePtr failure = medicalCase.failure();
    std::optional<MedicalCaseWithResponsibleUser> loaded;
    if (!failure) {
        const auto user = co_await run.read([&] { return readUser(medicalCase.data().veterinarianId); });
        failure = user.failure();
        if (!failure) {
            loaded = MedicalCaseWithResponsibleUser{medicalCase.data(), user.data()};
        }
    }
    // Starts from the state as it is after the awaits, not from the earlier copy. If the case is
    // read but its veterinarian is not, the user's failure is set and the old option stays: the
    // pair is set whole or not at all.
    GetMedicalCasesState next = state();
    next.isLoading = false;
    if (failure) {
        next.failure = failure;
    } else {
        next.initialOption = std::move(loaded);
    }
    emitState(std::move(next));
}

medical_case_combo_box::MedicalCaseListItem::MedicalCaseListItem(const MedicalCaseWithResponsibleUser& value,
                                                                 QWidget* parent)
    : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    const bool small = displaySizeOf(parent) == DisplaySize::small;
    // A stretch of 2 to 1 gives the bar about two thirds of the row on a small display; 3 to 1
    // gives it about three quarters elsewhere.
    l->addWidget(caseBar(value, this), small ? 2 : 3);
    const MedicalCase& c = value.medicalCase;
    // The check-out time needs both the checkedOut status and a date; a checked-out case without
    // one falls back to the case's date.
    const DateTime moment = c.state == MedicalCaseStatus::checkedOut && c.checkOutDateUtc ? *c.checkOutDateUtc
                                                                                          : c.medicalCaseDateUtc;
    auto* stamp = new MovraTimestamp(moment.toQDateTime(), this);
    stamp->setObjectName(QStringLiteral("medicalCaseTimestamp"));
    // Aligned, the time's part of the line is its share however narrow the time itself is.
    l->addWidget(stamp, 1, Qt::AlignLeft);
}

MedicalCaseComboBox::MedicalCaseComboBox(MedicalCaseComboBoxParams params, QWidget* parent)
    : QWidget(parent)
    , m_params(std::move(params))
{
    m_cubit = new GetMedicalCasesCubit(m_params.readCase, m_params.readUser, this);
    ProviderScope::of(this)->provide<GetMedicalCasesCubit>(m_cubit);
    // Set before comboParams() reads the state and before the subscription, so the starting option
    // is shown without being reported to the owner.
    m_cubit->updateInitialOption(m_params.initialOption);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_combo = new Inner(comboParams(m_cubit->state()));
    l->addWidget(new BlocFailureListener<GetMedicalCasesCubit>(m_combo, this));
    m_cubit->subscribe(this, [this](const GetMedicalCasesState& previous, const GetMedicalCasesState& current) {
        // Starts from the combo box's present parameters and replaces the two that follow the
        // cubit. For a created case the loading state disables the field, then the loaded state
        // sets the option, lifts the block and calls onChanged. A failed read leaves the option
        // equal, so nothing is reported.
        Inner::Params next = m_combo->params();
        next.selectedOption = current.initialOption
                                  ? std::optional(medicalCaseComboBoxSelectedOption(*current.initialOption))
                                  : std::nullopt;
        next.isEnabled = m_params.isEnabled && !current.isLoading;
        m_combo->update(next);
        // A case read after a creation is reported once.
        if (previous.isLoading && !current.isLoading && previous.initialOption != current.initialOption &&
            m_params.onChanged) {
            m_params.onChanged(current.initialOption);
        }
    });
}

MedicalCaseComboBox::~MedicalCaseComboBox()
{
    // The cubit is a child and is deleted only in the base destructor. Closing it here happens
    // while the members its subscriber uses still exist.
    m_cubit->close();
}

MedicalCaseComboBox::Inner::Params MedicalCaseComboBox::comboParams(const GetMedicalCasesState& state)
{
    Inner::Params p;
    p.label = m_params.label;
    p.useCase = m_params.useCase;
    if (state.initialOption) {
        p.selectedOption = medicalCaseComboBoxSelectedOption(*state.initialOption);
    }
    p.onChanged = [this](const std::optional<MedicalCaseComboBoxSelectedOption>& selection) {
        if (m_params.onChanged) {
            m_params.onChanged(selection ? std::optional(selection->value) : std::nullopt);
        }
    };
    // A disabled box gets no validator, so it does not demand a value the user cannot enter.
    if (m_params.isEnabled) {
        p.validator = MovraFormValidator::required();
    }
    p.isEnabled = m_params.isEnabled && !state.isLoading;
    p.itemBuilder = [](const MedicalCaseComboBoxOption& option, bool, bool, QWidget* parent) -> QWidget* {
        return new medical_case_combo_box::MedicalCaseListItem(option.value, parent);
    };
    p.selectedOptionBuilder = [](const MedicalCaseComboBoxSelectedOption& s, QWidget* parent) -> QWidget* {
        return caseBar(s.value, parent);
    };
    const QPointer<MedicalCaseComboBox> self(this);
    p.footerAction = MovraComboBoxFooterAction(L10n::current().medical_case_combo_box_add_medical_case_button(),
                                               ActionCallback([self] {
                                                   if (self) {
                                                       // The task is dropped here: a QCoro::Task starts at
                                                       // once and runs on without being awaited.
                                                       self->createCase();
                                                   }
                                               }));
    p.hasStickyHeaders = true;
    p.indentOptions = true;
    p.searchDelay = m_params.searchDelay;
    return p;
}

QCoro::Task<> MedicalCaseComboBox::createCase()
{
    if (!m_params.patient || !m_params.patientOwner || !m_params.createCase) {
        co_return;
    }
    const QPointer<MedicalCaseComboBox> self(this);
    const std::optional<MedicalCaseId> created =
        co_await m_params.createCase(m_params.patientOwner->id(), m_params.patient->typedAnimalId());
    // The widget may be destroyed while creation is awaited, and m_cubit goes with it.
    if (!self) {
        co_return;
    }
    co_await m_cubit->loadInitialOption(created);
}

} // namespace movra
