/*
 * Fills three pages with form controls, each set up in a chosen state such as error, disabled or
 * focused, so that the states can be seen side by side without any input. A page function receives
 * an empty widget, makes sure a text catalogue is loaded, installs a vertical layout and then adds
 * headings and captioned cells to it. States are set right after construction: validate() brings
 * out a validation result, and the focus setters give the focused look. The user callbacks do
 * nothing, so the controls have no effect outside their page. formPages() pairs each page function
 * with its identifier.
 */
#include "testing/design_gallery/forms/forms_gallery_pages.h"

#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/choice/movra_segmented_control.h"
#include "core/design/dropdown/listenable_overlay_portal_controller.h"
#include "core/design/dropdown/movra_dropdown.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/validation/validators.h"
#include "core/design/value_elements/value_elements.h"

#include "kivo_localization/l10n.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace movra::gallery {

namespace {

// Loads English only if no catalogue is present, so a language loaded earlier stays in place. Each
// page function calls this before its first use of L10n::current(), which lets the pages be built
// in any order.
void ensureCatalogue()
{
    if (!L10n::isLoaded()) {
        L10n::load(u"en");
    }
}

// Passing the page to the constructor installs the layout on it. A QWidget holds one top-level
// layout, so call this once per page; the page then owns the layout and the widgets added to it.
QVBoxLayout* column(QWidget* page)
{
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(24, 24, 24, 24);
    l->setSpacing(16);
    return l;
}

// The widget is created without a parent; adding it to a layout that is installed on a page hands
// over ownership. The same holds for caption() and cell().
QWidget* heading(const QString& text)
{
    return new MovraText(MovraTextDef::headlineMedium(text));
}

QWidget* caption(const QString& text)
{
    return new MovraText(MovraTextDef::bodySmall(text, MovraTextOptions().withColor(TextColor::secondary)));
}

// A grid cell: a caption over a control.
QWidget* cell(const QString& name, QWidget* control)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(caption(name));
    l->addWidget(control);
    // Takes up surplus height, so caption and control stay together at the top when a neighbour in
    // the same row is taller.
    l->addStretch(1);
    return w;
}

// A stand-in avatar: a neutral circle with initials.
class InitialsAvatar : public QWidget
{
public:
    // The fixed square size is what makes the ellipse drawn over rect() a circle.
    explicit InitialsAvatar(QString initials) : m_initials(std::move(initials)) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The theme is looked up at each paint rather than stored, so a repaint after a theme
        // change picks up the new colours and font.
        const MovraThemeData& t = movraOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(t.color.neutral));
        p.drawEllipse(QRectF(rect()));
        p.setFont(t.typography.labelLarge.font());
        p.setPen(QColor::fromRgba(t.color.white));
        p.drawText(QRectF(rect()), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

// Ignores the password and returns the number it was built with, so the strength result on the
// page depends on that number and not on a real estimate.
class FixedScore : public PasswordStrengthEstimator
{
public:
    explicit FixedScore(int s) : m_s(s) {}
    std::optional<int> score(const QString&) const override { return m_s; }

private:
    int m_s;
};

// Puts the settings into a config and returns the field without running the validator. Callers
// that want a validation state on show call validate() on the result; the "empty" and "filled"
// fields skip that call and so carry a validator without having asked for its verdict.
MovraTextFormField* textField(const QString& label, std::optional<QString> value, std::optional<MovraFormValidator> v,
                              bool enabled = true, std::optional<QString> helper = std::nullopt)
{
    MovraTextFormFieldConfig c;
    c.label = label;
    c.value = std::move(value);
    c.validator = std::move(v);
    c.isEnabled = enabled;
    c.helperText = std::move(helper);
    c.hint = QStringLiteral("Type here");
    return new MovraTextFormField(c);
}

// Combines the success, warning and length rules for one password field. The page passes 1 for the
// field captioned warning and 4 for the one captioned success. Their texts have 10 and 13
// characters, both above the 8 given to the length rule, so it is the score that sets the two
// fields apart.
MovraFormValidator passwordValidator(int score)
{
    const auto& l = L10n::current();
    // Shared ownership lets both strength validators use the same estimator after this function
    // has returned.
    auto estimator = std::make_shared<FixedScore>(score);
    return MovraFormValidator(
        {PasswordValidator::success(l.tenant_onboarding_dialog_password_validator_success_message(), estimator),
         PasswordValidator::warning(l.tenant_onboarding_dialog_password_validator_warning_message(), estimator),
         std::make_shared<LengthValidator>(8, l.tenant_onboarding_dialog_password_validator_error_message(),
                                           ValidationState::error)});
}

void textFieldsPage(QWidget* page)
{
    ensureCatalogue();
    auto* l = column(page);
    l->addWidget(heading(QStringLiteral("Text fields")));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
    // One format serves the display formatter, the validator and its message, so they can't drift
    // apart. The value "01.02.2024" fits it, with the day first.
    const DateTimeFormat date(u"dd.MM.yyyy");

    auto* empty = textField(QStringLiteral("Name"), std::nullopt, MovraFormValidator::required(), true,
                            QStringLiteral("As on the invoice"));
    auto* filled = textField(QStringLiteral("Name"), QStringLiteral("Ada Lovelace"), MovraFormValidator::required());
    auto* error = textField(QStringLiteral("E-mail"), QStringLiteral("ada@"),
                            MovraFormValidator::mail(L10n::current().email_input_field_error_message()));
    error->validate();
    auto* warning = textField(QStringLiteral("New password"), QStringLiteral("summer2024"), passwordValidator(1));
    warning->validate();
    auto* success = textField(QStringLiteral("New password"), QStringLiteral("c0rrect-h0rse"), passwordValidator(4));
    success->validate();
    auto* disabled = textField(QStringLiteral("Practice"), QStringLiteral("Kivo Vet"), std::nullopt, false);
    auto* focused = textField(QStringLiteral("Search"), std::nullopt, std::nullopt);
    // Sets the look on the inner text field without asking Qt for keyboard focus, which only one
    // widget can hold at a time.
    focused->textField()->setPreviewFocus(true);
    auto* dateField = MovraTextFormField::date(QStringLiteral("01.02.2024"), QStringLiteral("Birth date"), {},
                                               dateDisplayFormatter(date),
                                               MovraFormValidator::date(date, DateValidator::defaultMessage(date)));
    auto* weight =
        MovraTextFormField::weight(QStringLiteral("12.500"), QStringLiteral("Weight"), {}, weightDisplayFormatter());
    // The value is a single space, not null or an empty string, so the required rule is run
    // against text that is only whitespace.
    auto* requiredEmpty = textField(QStringLiteral("Last name"), QStringLiteral(" "), MovraFormValidator::required());
    requiredEmpty->validate();

    const std::pair<const char*, QWidget*> cells[] = {
        {"empty, with helper", empty},
        {"filled", filled},
        {"error", error},
        {"warning", warning},
        {"success", success},
        {"disabled", disabled},
        {"focused", focused},
        {"date", dateField},
        {"weight", weight},
        {"required, blank", requiredEmpty},
    };
    int i = 0;
    for (const auto& [name, w] : cells) {
        // Fills the grid row by row. With ten cells, index 4 ("success") lands in row 1, column 1,
        // and index 9 ("required, blank") sits alone in row 3, column 0.
        grid->addWidget(cell(QString::fromLatin1(name), w), i / 3, i % 3);
        ++i;
    }
    // Equal stretch shares the width evenly. The 3 here must match the divisor used for placing
    // the cells above.
    for (int c = 0; c < 3; ++c) {
        grid->setColumnStretch(c, 1);
    }
    l->addLayout(grid);

    l->addWidget(heading(QStringLiteral("Multi-line and search")));
    auto* row = new QHBoxLayout();
    row->setSpacing(24);
    row->addWidget(
        cell(QStringLiteral("multi-line (large: 3 lines)"),
             MovraTextFormField::multiline(DisplaySize::large, QStringLiteral("Vaccinated in spring.\nNo allergies."),
                                           QStringLiteral("Medical hints"), {})),
        1);
    row->addWidget(
        cell(QStringLiteral("search, empty"), new MovraSearchBar(QStringLiteral("Search"), std::nullopt,
                                                                 L10n::current().common_serach_label(), [] {}, {})),
        1);
    row->addWidget(cell(QStringLiteral("search, filled"),
                        new MovraSearchBar(QStringLiteral("Search"), QStringLiteral("Bello"), std::nullopt, [] {}, {})),
                   1);
    l->addLayout(row);
    l->addStretch();
}

// The third entry is the option's value, and the radio groups select by it: they pass "cat" in
// lower case, not the label "Cat". Changing a value here means changing those initial selections
// too.
MovraFormFieldOptions speciesOptions()
{
    return {{QStringLiteral("Dog"), std::nullopt, QStringLiteral("dog"), {}, {}},
            {QStringLiteral("Cat"), std::nullopt, QStringLiteral("cat"), {}, {}},
            {QStringLiteral("Horse"), std::nullopt, QStringLiteral("horse"), {}, {}}};
}

void choicePage(QWidget* page)
{
    ensureCatalogue();
    auto* l = column(page);
    l->addWidget(heading(QStringLiteral("Checkboxes")));
    auto* boxes = new QHBoxLayout();
    boxes->setSpacing(24);
    boxes->addWidget(cell(QStringLiteral("off"), new MovraCheckbox(QStringLiteral("Newsletter"), false, [](bool) {})));
    boxes->addWidget(cell(QStringLiteral("on"), new MovraCheckbox(QStringLiteral("Newsletter"), true, [](bool) {})));
    auto* focusedBox = new MovraCheckbox(QStringLiteral("Newsletter"), true, [](bool) {});
    focusedBox->setPreviewFocus(true);
    boxes->addWidget(cell(QStringLiteral("on, focused"), focusedBox));
    // The empty callback is what makes this box disabled; the others get a lambda that does
    // nothing and so stay enabled. The radio groups and segmented controls below follow the same
    // pattern.
    boxes->addWidget(cell(QStringLiteral("disabled"), new MovraCheckbox(QStringLiteral("Newsletter"), true, {})));
    boxes->addStretch();
    l->addLayout(boxes);

    // The first option is off and carries the required rule, so validating the group produces the
    // error. The second is on and has no rule.
    MovraFormFieldOptions consent{
        {QStringLiteral("I accept the terms"),
         std::nullopt,
         false,
         OptionCallback([](bool) {}),
         {std::make_shared<RequiredValidator>()}},
        {QStringLiteral("Send me news"), std::nullopt, true, OptionCallback([](bool) {}), {}}};
    auto* group = new MovraCheckboxFormField(consent, QStringLiteral("Consent"));
    group->validate();
    l->addWidget(cell(QStringLiteral("checkbox group, error"), group));

    l->addWidget(heading(QStringLiteral("Radio groups")));
    auto* radios = new QGridLayout();
    radios->setHorizontalSpacing(24);
    auto* chosen = new MovraRadioButtonFormField(
        speciesOptions(), [](const QVariant&) {}, QStringLiteral("Species"), {}, QStringLiteral("cat"));
    auto* focusedGroup = new MovraRadioButtonFormField(
        speciesOptions(), [](const QVariant&) {}, QStringLiteral("Species"), {}, QStringLiteral("dog"));
    // For a radio group both the focus look and validate() go through field(), whereas the
    // checkbox group is validated directly.
    focusedGroup->field()->setHasFocus(true);
    // An invalid QVariant stands for no selection, which gives the required rule something to
    // reject when validate() runs.
    auto* required = new MovraRadioButtonFormField(
        speciesOptions(), [](const QVariant&) {}, QStringLiteral("Species"), {std::make_shared<RequiredValidator>()},
        QVariant());
    required->field()->validate();
    auto* disabledGroup =
        new MovraRadioButtonFormField(speciesOptions(), {}, QStringLiteral("Species"), {}, QStringLiteral("horse"));
    radios->addWidget(cell(QStringLiteral("selected"), chosen), 0, 0);
    radios->addWidget(cell(QStringLiteral("focused"), focusedGroup), 0, 1);
    radios->addWidget(cell(QStringLiteral("required, none chosen"), required), 1, 0);
    radios->addWidget(cell(QStringLiteral("disabled"), disabledGroup), 1, 1);
    l->addLayout(radios);

    l->addWidget(heading(QStringLiteral("Segmented control")));
    MovraFormFieldOptions kinds{{QStringLiteral("Single animal"), std::nullopt, QStringLiteral("animal"), {}, {}},
                                {QStringLiteral("Livestock"), std::nullopt, QStringLiteral("livestock"), {}, {}}};
    l->addWidget(cell(QStringLiteral("enabled"),
                      new MovraSegmentedControlFormField(kinds, QStringLiteral("animal"), [](const QVariant&) {})));
    auto* focusedSeg = new MovraSegmentedControlFormField(kinds, QStringLiteral("livestock"), [](const QVariant&) {});
    focusedSeg->setPreviewFocus(true);
    l->addWidget(cell(QStringLiteral("focused"), focusedSeg));
    l->addWidget(
        cell(QStringLiteral("disabled"), new MovraSegmentedControlFormField(kinds, QStringLiteral("animal"), {})));
    l->addStretch();
}

void valuesPage(QWidget* page)
{
    ensureCatalogue();
    auto* l = column(page);
    l->addWidget(heading(QStringLiteral("Dropdown")));
    // The dropdown receives only a raw pointer, so the lambda connected to destroyed below holds a
    // copy of this shared pointer. Without it the controller would be freed when this function
    // returns. Qt emits destroyed from the QObject destructor, so the controller is still there
    // while the dropdown's own destructor runs.
    auto controller = std::make_shared<ListenableOverlayPortalController>();
    MovraTextFieldConfig anchorConfig;
    anchorConfig.label = QStringLiteral("Breed");
    anchorConfig.value = QStringLiteral("Lab");
    MovraDropdown::Options o;
    o.overlaySize = [] { return OverlaySize::parent; };
    o.height = 150;
    auto* dropdown = new MovraDropdown(
        controller.get(), new MovraTextField(anchorConfig),
        [](QWidget* parent, bool) -> QWidget* {
            auto* list = new QWidget(parent);
            auto* col = new QVBoxLayout(list);
            col->setContentsMargins(12, 8, 12, 8);
            for (const char* b : {"Labrador Retriever", "Labradoodle", "Lakeland Terrier"}) {
                col->addWidget(new MovraText(MovraTextDef::bodyLarge(QString::fromLatin1(b))));
            }
            // Keeps the three entries at the top if the list is given more height than they need.
            col->addStretch();
            return list;
        },
        o);
    // The controller lives as long as the dropdown that uses it.
    QObject::connect(dropdown, &QObject::destroyed, [controller] {});
    auto* dropRow = new QHBoxLayout();
    dropRow->addWidget(dropdown, 1);
    dropRow->addStretch(1);
    l->addLayout(dropRow);
    // Reserves room for the open list, which is 150 high, leaving 20 to spare before the next
    // heading. Raise this together with o.height.
    l->addSpacing(170);
    // Opens the list once the dropdown is in the layout, so the page shows it without a click.
    controller->show();

    l->addWidget(heading(QStringLiteral("Highlight list")));
    const QStringList mails{QStringLiteral("ada@example.com"), QStringLiteral("office@example.com")};
    // The builder captures the addresses by value, so it remains usable after this function
    // returns. The count comes from the same list, which keeps the index passed to the builder
    // within range.
    l->addWidget(new MovraInputHighlightList(
        int(mails.size()),
        [mails](QWidget* parent, int i) -> QWidget* {
            MovraTextFieldConfig c;
            c.label = QStringLiteral("E-mail");
            c.value = mails[i];
            // Only the first entry gets the "Private" label; the second shows the item without
            // one.
            return new MovraInputHighlightListItem(
                i == 0 ? std::optional(MovraTextDef::bodyLarge(QStringLiteral("Private"))) : std::nullopt, [] {},
                QStringLiteral("Delete"), new MovraTextField(c), parent);
        },
        QStringLiteral("Add e-mail address"), [] {}));

    l->addWidget(heading(QStringLiteral("Enumeration, values, timestamp, badge")));
    auto* row = new QHBoxLayout();
    row->setSpacing(32);
    row->addWidget(new MovraEnumeration({QStringLiteral("Take the sample"), QStringLiteral("Label the tube"),
                                         QStringLiteral("Send it to the laboratory")}),
                   2);
    auto* values = new QVBoxLayout();
    values->addWidget(new MovraValue(QStringLiteral("5.4"), QStringLiteral("mmol/l"), ValueState::ok));
    values->addWidget(new MovraValue(QStringLiteral("12.9"), QStringLiteral("mmol/l"), ValueState::critical, true));
    // Neither value nor unit is given, to show how a missing measurement looks.
    values->addWidget(new MovraValue(std::nullopt, std::nullopt, ValueState::ok));
    values->addStretch(1);
    row->addLayout(values, 1);
    // A fixed date and time, rather than the current one, keeps the page the same from run to run.
    row->addWidget(new MovraTimestamp(QDateTime(QDate(2024, 3, 7), QTime(14, 5))), 1);
    auto* avatar = new InitialsAvatar(QStringLiteral("AL"));
    // Zero stretch and top alignment keep the badge at its own size instead of spreading it over
    // the row's height.
    row->addWidget(new MovraBadge(BadgeStyle::warning, avatar, true), 0, Qt::AlignTop);
    l->addLayout(row);
    l->addStretch();
}

} // namespace

// The page functions are handed over uncalled, so listing the pages creates no widgets and loads
// no catalogue.
std::vector<Page> formPages()
{
    return {{QStringLiteral("form_text_fields"), textFieldsPage},
            {QStringLiteral("form_choice"), choicePage},
            {QStringLiteral("form_dropdown_and_values"), valuesPage}};
}

} // namespace movra::gallery
