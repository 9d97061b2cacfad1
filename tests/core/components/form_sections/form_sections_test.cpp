/*
 * Exercises validation of a single form section and the way a multi-section state sums up its
 * sections. The first group builds a real widget form with one required field, attaches it to the
 * key held in the cubit's state, runs validate() to its end, and checks the result together with
 * the isComplete values a subscriber recorded. The second group needs no widgets: it fills
 * optional section states by hand and checks the combined loading and changed flags, then
 * equality.
 */
#include "core/components/form_sections/movra_form_sections_state.h"
#include "core/components/form_sections/movra_section_cubit.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace movra {
namespace {

struct NoteSectionState : MovraSectionState
{
    QString note;
    bool operator==(const NoteSectionState&) const = default;
};

class NoteSectionCubit final : public MovraSectionCubit<NoteSectionState>
{
public:
    NoteSectionCubit() : MovraSectionCubit<NoteSectionState>(NoteSectionState{}) {}
    void emitIsComplete(bool isComplete) override
    {
        // Copying the current state keeps the form key; a default-constructed state would carry a
        // different key, not the one the form was attached to.
        NoteSectionState next = state();
        next.isComplete = isComplete;
        emitState(next);
    }
    QCoro::Task<> resetFailure() override
    {
        NoteSectionState next = state();
        next.failure = nullptr;
        emitState(next);
        co_return;
    }
};

// Blocks until the coroutine finishes, so plain test bodies can use its result without being
// coroutines themselves.
template<class T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// A section whose form holds one required text field.
class SectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        form = std::make_unique<QWidget>();
        MovraTextFormFieldConfig config;
        config.label = QStringLiteral("Reason");
        config.validator = MovraFormValidator::required();
        field = new MovraTextFormField(config, form.get());
        cubit.subscribe(nullptr, [this](const NoteSectionState&, const NoteSectionState& now) {
            completeSeen.push_back(now.isComplete);
        });
    }

    NoteSectionCubit cubit;
    std::unique_ptr<QWidget> form;
    // Owned by form through Qt parenting, so it dangles once form is reset.
    MovraTextFormField* field = nullptr;
    std::vector<bool> completeSeen;
};

TEST_F(SectionTest, ValidFormTurnsCompleteAfterBeingReset)
{
    cubit.state().formKey.attach(form.get());
    field->setTextValue(QStringLiteral("Limping"));
    cubit.emitIsComplete(true);
    // Starting from complete makes the drop to false observable; clearing discards the setup's own
    // notification, leaving just false, then true from validate().
    completeSeen.clear();

    EXPECT_TRUE(run(cubit.validate()));
    EXPECT_EQ(completeSeen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(cubit.state().isComplete);
}

TEST_F(SectionTest, InvalidFieldShowsItsMessageAndStaysIncomplete)
{
    cubit.state().formKey.attach(form.get());
    EXPECT_FALSE(run(cubit.validate()));
    EXPECT_FALSE(cubit.state().isComplete);
    EXPECT_TRUE(completeSeen.empty());
    ASSERT_TRUE(field->displayedMessage().has_value());
    EXPECT_FALSE(field->displayedMessage()->isEmpty());
}

TEST_F(SectionTest, WithoutItsFormTheSectionIsNeverValid)
{
    // The text satisfies the required validator, so the missing form is the only reason for the
    // first failure.
    field->setTextValue(QStringLiteral("Limping"));
    EXPECT_FALSE(run(cubit.validate())) << "no form carries the key yet";

    cubit.state().formKey.attach(form.get());
    EXPECT_TRUE(cubit.isFormValid());
    form.reset();
    EXPECT_FALSE(cubit.isFormValid()) << "the form is gone";
}

TEST_F(SectionTest, TheKeySurvivesEveryCopyAndIsUniquePerSection)
{
    const FormKey first = cubit.state().formKey;
    cubit.emitIsComplete(true);
    EXPECT_EQ(cubit.state().formKey, first);
    NoteSectionCubit other;
    EXPECT_FALSE(other.state().formKey == first);
}

struct TwoSectionsState : MovraFormSectionsState
{
    std::optional<NoteSectionState> first;
    std::optional<NoteSectionState> second;

    // An unreported section yields a null entry, keeping its position. The pointers refer into
    // this object, so they must not outlive it or a reset of the optionals.
    std::vector<const MovraSectionState*> steps() const override
    {
        return {first ? &*first : nullptr, second ? &*second : nullptr};
    }
    bool operator==(const TwoSectionsState&) const = default;
};

struct NoSectionsState : MovraFormSectionsState
{
    std::vector<const MovraSectionState*> steps() const override { return {}; }
};

NoteSectionState section(bool loading, bool changed = false)
{
    NoteSectionState s;
    s.isLoading = loading;
    s.hasDataChanged = changed;
    return s;
}

TEST(FormSectionsState, StepLoadingAndChangedDataComeFromReportedSections)
{
    struct Case
    {
        const char* name;
        std::optional<NoteSectionState> first;
        std::optional<NoteSectionState> second;
        bool loading;
        bool changed;
    };
    // One reported section is enough to raise a flag, and each flag is gathered separately: in the
    // last case loading comes from the first section and changed from the second.
    const std::vector<Case> cases = {
        {"none reported", std::nullopt, std::nullopt, false, false},
        {"one loading", std::nullopt, section(true), true, false},
        {"loaded and changed", section(false, true), section(false), false, true},
        {"loading and changed", section(true), section(false, true), true, true},
    };
    for (const Case& c : cases) {
        TwoSectionsState state;
        state.first = c.first;
        state.second = c.second;
        EXPECT_EQ(state.isStepLoading(), c.loading) << c.name;
        EXPECT_EQ(state.hasDataChanged(), c.changed) << c.name;
    }
    EXPECT_FALSE(NoSectionsState().isStepLoading());
}

TEST(FormSectionsState, DifferentSectionStatesMakeDifferentDialogStates)
{
    TwoSectionsState a;
    a.first = section(false);
    a.second = section(false);
    TwoSectionsState b = a;
    EXPECT_EQ(a, b);
    b.second->hasDataChanged = true;
    EXPECT_FALSE(a == b);
    // Restores equality first, so the next difference comes from isComplete alone.
    b = a;
    b.isComplete = true;
    EXPECT_FALSE(a == b);
}

} // namespace
} // namespace movra
