#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/bloc/state_holder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace movra {
namespace {

struct FormState
{
    QString name;
    int saves = 0;
    friend bool operator==(const FormState&, const FormState&) = default;
};

class FormCubit : public Cubit<FormState>
{
public:
    explicit FormCubit(QObject* parent = nullptr) : Cubit(FormState{}, parent) {}
    void nameChanged(const QString& name) { emitState(FormState{name, state().saves}); }
    void saved() { emitState(FormState{state().name, state().saves + 1}); }
};

class Repository
{
public:
    virtual ~Repository() = default;
    virtual QString name() const = 0;
};
class FakeRepository : public Repository
{
public:
    QString name() const override { return QStringLiteral("fake"); }
};

TEST(ProviderScope, findsTheNearestProviderOfATypeUpTheParentChain)
{
    QWidget root;
    auto* page = new QWidget(&root);
    auto* inner = new QWidget(page);
    auto* leaf = new QLabel(inner);

    auto* rootCubit = new FormCubit(&root);
    auto* pageCubit = new FormCubit(page);
    ProviderScope::of(&root)->provide(rootCubit);
    ProviderScope::of(&root)->provide<Repository>(std::make_shared<FakeRepository>());
    ProviderScope::of(page)->provide(pageCubit);

    EXPECT_EQ(findProvided<FormCubit>(leaf), pageCubit);
    EXPECT_EQ(findProvided<FormCubit>(&root), rootCubit);
    ASSERT_NE(findProvided<Repository>(leaf), nullptr);
    EXPECT_EQ(findProvided<Repository>(leaf)->name(), QStringLiteral("fake"));
    EXPECT_EQ(findProvided<FakeRepository>(leaf), nullptr); // provided under its interface only
    EXPECT_EQ(findProvided<QLabel>(leaf), nullptr);

    delete pageCubit; // a provided holder that is gone is not found; the outer one is
    EXPECT_EQ(findProvided<FormCubit>(leaf), rootCubit);
    EXPECT_EQ(ProviderScope::of(page), ProviderScope::of(page));
}

TEST(ProviderScope, borrowsAProvidedValueWithoutKeepingItAlive)
{
    QWidget root;
    auto* leaf = new QLabel(&root);
    auto repository = std::make_shared<FakeRepository>();
    const std::weak_ptr<FakeRepository> watched = repository;
    ProviderScope::of(&root)->provide<Repository>(std::move(repository));

    std::shared_ptr<Repository> borrowed = borrowProvided<Repository>(leaf);
    ASSERT_NE(borrowed, nullptr);
    EXPECT_EQ(borrowed.get(), findProvided<Repository>(leaf));
    EXPECT_EQ(borrowProvided<FakeRepository>(leaf), nullptr);
    EXPECT_EQ(borrowProvided<Repository>(nullptr), nullptr);

    // The scope stays the only owner: replacing the value releases it although it is borrowed.
    ProviderScope::of(&root)->provide<Repository>(std::make_shared<FakeRepository>());
    EXPECT_TRUE(watched.expired());
}

TEST(StateBinding, forwardToHandsValuesToTheHolderOnlyWhileItLives)
{
    auto* cubit = new FormCubit;
    const std::function<void(const QString&)> onNameChanged =
        forwardTo(QPointer<FormCubit>(cubit), &FormCubit::nameChanged);
    onNameChanged(QStringLiteral("Rex"));
    EXPECT_EQ(cubit->state().name, QStringLiteral("Rex"));

    delete cubit; // a form may outlive the page that owned the holder
    onNameChanged(QStringLiteral("Bello"));
}

TEST(StateBinding, builderRunsAtOnceAndOnAcceptedChanges)
{
    FormCubit cubit;
    QLabel label;
    int builds = 0;
    buildFrom<FormState>(
        cubit, &label,
        [&](const FormState& s) {
            ++builds;
            label.setText(s.name);
        },
        [](const FormState& previous, const FormState& current) { return previous.name != current.name; });
    EXPECT_EQ(builds, 1);
    cubit.nameChanged(QStringLiteral("Rex"));
    cubit.saved(); // not accepted by buildWhen
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(label.text(), QStringLiteral("Rex"));
}

TEST(StateBinding, listenerAndSelectorFireOnlyOnWhatTheyWatch)
{
    FormCubit cubit;
    QObject context;
    QList<int> saves;
    QList<QString> names;
    listenTo<FormState>(
        cubit, &context, [&](const FormState&, const FormState& current) { saves.append(current.saves); },
        [](const FormState& previous, const FormState& current) { return previous.saves != current.saves; });
    selectFrom(
        cubit, &context, [](const FormState& s) { return s.name; }, [&](const QString& name) { names.append(name); });
    cubit.nameChanged(QStringLiteral("a"));
    cubit.saved();
    cubit.saved();
    cubit.nameChanged(QStringLiteral("b"));
    EXPECT_EQ(saves, (QList<int>{1, 2}));
    EXPECT_EQ(names, (QList<QString>{QString(), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(StateBinding, anEchoedTextKeepsCaretAndFocus)
{
    FormCubit cubit;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    bindText(cubit, edit, [](const FormState& s) { return s.name; });
    QObject::connect(edit, &QLineEdit::textEdited, &cubit, &FormCubit::nameChanged);
    window.show();
    edit->setFocus();
    QApplication::setActiveWindow(&window);

    QTest::keyClicks(edit, QStringLiteral("Bella"));
    EXPECT_EQ(cubit.state().name, QStringLiteral("Bella"));
    edit->setCursorPosition(2);
    cubit.saved(); // an unrelated change
    cubit.nameChanged(QStringLiteral("Bella"));
    EXPECT_EQ(edit->cursorPosition(), 2);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("Bexlla"));
    EXPECT_EQ(edit->cursorPosition(), 3);

    cubit.nameChanged(QStringLiteral("Max")); // a change from elsewhere reaches the field
    EXPECT_EQ(edit->text(), QStringLiteral("Max"));
    EXPECT_TRUE(edit->hasFocus());
}

TEST(StateBinding, aDestroyedWidgetIsNoLongerUpdated)
{
    FormCubit cubit;
    auto* label = new QLabel;
    int builds = 0;
    buildFrom<FormState>(cubit, label, [&](const FormState& s) {
        ++builds;
        label->setText(s.name);
    });
    delete label;
    cubit.nameChanged(QStringLiteral("x"));
    EXPECT_EQ(builds, 1);
}

} // namespace
} // namespace movra
