#include "testing/design_gallery/dialogs/dialog_gallery_pages.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/dialogs/movra_stepper_dialog.h"
#include "core/design/page_layouts/movra_master_detail_layout.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/failure.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace movra::gallery {

namespace {

// Loads English only when no language has been loaded yet, so a language chosen earlier by the
// caller stays in force. The pages call it first because builders read L10n::current() while they
// create their widgets, as the error box does for its close button.
void ensureTexts()
{
    if (!L10n::isLoaded()) {
        L10n::load(u"en");
    }
}

// A stand-in for a window of a given height: a page with some content, hosting dialogs.
class FakeWindow : public QWidget
{
public:
    FakeWindow(int height, QWidget* parent) : QWidget(parent)
    {
        // The three short texts would give the widget only a small height, so each sample states
        // the height its dialog is to be shown in, such as 800 pixels for the anchor dialog.
        setFixedHeight(height);
        // Done in the constructor, so the widget is already a dialog host when hostDialog asks for
        // its navigator.
        DialogNavigator::markAsHost(this);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(24, 24, 24, 24);
        for (int i = 0; i < 3; ++i) {
            l->addWidget(new MovraText(MovraTextDef::bodyLarge(
                QStringLiteral("The page underneath the dialog, with some text that the barrier dims."))));
        }
        // Takes the spare height, which keeps the texts together at the top.
        l->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour is looked up at each painting and not stored, so a repaint picks up the theme
        // that is current then.
        p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.background));
    }
};

// Returned without a parent; the caller has to put it into a layout that is installed on a widget,
// which then owns it.
QWidget* caption(const QString& text)
{
    return new MovraText(MovraTextDef::bodySmall(text, MovraTextOptions().withColor(TextColor::secondary)));
}

// Adds a fake window of `height` to the page and shows the dialog built by `builder` on it.
FakeWindow* hostDialog(QWidget* page, const QString& title, int height,
                       const std::function<QWidget*(QWidget*)>& builder, DialogRouteOptions options = {})
{
    // Relies on pageLayout having run for this page. The caption goes in first so that it stands
    // above its window.
    page->layout()->addWidget(caption(title));
    auto* window = new FakeWindow(height, page);
    page->layout()->addWidget(window);
    // The builder receives the parent for the dialog as its argument and must create the dialog
    // with it. The captureless lambdas used here hold no reference to the page, so it does not
    // matter when the navigator calls them.
    DialogNavigator::of(window)->push(builder, options);
    return window;
}

QVBoxLayout* pageLayout(QWidget* page)
{
    // Passing the page to the constructor installs the layout on it, which is what makes
    // page->layout() usable afterwards. Call this once per page: Qt does not replace a layout that
    // is already installed.
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    return l;
}

// A failure with fixed contents, so that the error box can be shown without a request having
// failed. The page holds no error text of its own; errorBoxContent derives the title and the
// description from this object.
class DemoFailure : public Failure
{
public:
    DemoFailure()
        : Failure(14, QStringLiteral("unavailable"), nullptr, std::nullopt, QStringLiteral("error_BoxOffline"))
    {
    }
};

// Shows one message box with three actions, one with a single action and the ready-made data-loss
// confirmation. Unused action places are passed as std::nullopt, as in the error box.
void messageBoxesPage(QWidget* page)
{
    ensureTexts();
    pageLayout(page);
    hostDialog(page, QStringLiteral("Message box with three actions"), 420, [](QWidget* p) {
        return new MovraMessageBox(QStringLiteral("Remove case?"),
                                   QStringLiteral("The case and its treatments are removed for every team member. "
                                                  "Lab results already received stay with the patient."),
                                   MessageBoxStyle::standard, popAction(QStringLiteral("Remove case")),
                                   popAction(QStringLiteral("Cancel")), popAction(QStringLiteral("Archive instead")),
                                   p);
    });
    hostDialog(page, QStringLiteral("Error box of a failure"), 360, [](QWidget* p) {
        // Computed inside the builder, and so after ensureTexts. The temporary failure is gone
        // after this statement; only the resulting texts are used below.
        const ErrorBoxContent texts = errorBoxContent(DemoFailure());
        return new MovraMessageBox(texts.title, texts.description, MessageBoxStyle::error,
                                   popAction(L10n::current().recovery_mode_script_page_close_button()), std::nullopt,
                                   std::nullopt, p);
    });
    hostDialog(page, QStringLiteral("Data-loss confirmation"), 320,
               [](QWidget* p) { return MovraMessageBox::dataLossConfirmation([] {}, [] {}, p); });
}

// Creates one text field per label, in the order of the list. The result has no parent, so the
// dialog that receives it as content has to take it over. An empty list gives a widget with
// nothing but the stretch.
QWidget* fields(const QStringList& labels)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(16);
    for (const QString& label : labels) {
        MovraTextFormFieldConfig c;
        c.label = label;
        l->addWidget(new MovraTextFormField(c, w));
    }
    // Without the stretch a tall dialog would spread its extra height over the fields; with it
    // they stay together at the top.
    l->addStretch(1);
    return w;
}

// Contrasts two content styles: the first dialog keeps the default of its options and has a header
// and two actions, the second sets the shrinked style and leaves header and actions unset.
void simpleDialogsPage(QWidget* page)
{
    ensureTexts();
    pageLayout(page);
    hostDialog(page, QStringLiteral("Simple dialog with a header band (expanded)"), 800, [](QWidget* p) {
        MovraSimpleDialogOptions o;
        o.title = QStringLiteral("Lab profile");
        o.header = new MovraText(MovraTextDef::bodyMedium(QStringLiteral("Bella (cat), Miller household")));
        o.content = fields({QStringLiteral("Profile"), QStringLiteral("Sample material"), QStringLiteral("Note")});
        o.primaryAction = MovraBottomButtonBarAction(QStringLiteral("Save"), [] {});
        o.secondaryAction = MovraBottomButtonBarAction(QStringLiteral("Cancel"), [] {});
        return new MovraSimpleDialog(o, p);
    });
    hostDialog(page, QStringLiteral("Simple dialog without actions (shrinked)"), 760, [](QWidget* p) {
        MovraSimpleDialogOptions o;
        o.title = QStringLiteral("Password reset");
        o.content = new MovraText(MovraTextDef::bodyLarge(
            QStringLiteral("We have sent you an e-mail with a link to choose a new password.")));
        o.contentStyle = MovraDialogContentStyle::shrinked;
        return new MovraSimpleDialog(o, p);
    });
}

// The first dialog stands on a branded background and not on a FakeWindow, so hostDialog cannot be
// used for it. The same steps are written out instead: fix the height, mark the widget as host,
// add it to the page, push the dialog. The about dialog below goes through hostDialog again.
void authenticationPage(QWidget* page)
{
    ensureTexts();
    pageLayout(page);
    page->layout()->addWidget(caption(QStringLiteral("Authentication dialog on the branded background")));
    auto* background = new MovraBackground(nullptr, page);
    background->setFixedHeight(800);
    DialogNavigator::markAsHost(background);
    page->layout()->addWidget(background);
    // Pushed with route options of its own, where the hostDialog calls in these pages keep the
    // default ones.
    DialogNavigator::of(background)
        ->push(
            [](QWidget* p) {
                MovraAuthenticationDialogOptions o;
                o.title = QStringLiteral("Choose your practice");
                o.content = fields({QStringLiteral("Practice"), QStringLiteral("Branch")});
                o.primaryAction = MovraBottomButtonBarAction(QStringLiteral("Continue"), [] {});
                o.secondaryAction = MovraBottomButtonBarAction(QStringLiteral("Sign out"), [] {});
                // A lambda with an empty body still gives the dialog a handler to call, unlike a
                // member that is left unset.
                o.onBack = [] {};
                o.onAdvancedFunctions = [] {};
                return new MovraAuthenticationDialog(o, p);
            },
            DialogRouteOptions{false, 0x00000000});
    hostDialog(page, QStringLiteral("About dialog"), 560, [](QWidget* p) {
        return new MovraAboutDialog(
            MovraVersionInfo{QStringLiteral("1.0.6"), QStringLiteral("42")},
            {new MovraText(MovraTextDef::bodyMedium(QStringLiteral("Kivo GmbH, Musterstraße 1, 12345 Musterstadt")))},
            p);
    });
}

// Wraps a list of labels as a dialog section whose content is created on demand. The labels are
// captured by value because the builder can run after the caller's list is gone. Each run makes
// new fields, and the parent it is offered is not used.
MovraDialogOption section(const QString& title, const QStringList& labels)
{
    return {title, [labels](QWidget*) { return fields(labels); }, {}};
}

void anchorPage(QWidget* page)
{
    ensureTexts();
    pageLayout(page);
    hostDialog(page, QStringLiteral("Anchor dialog"), 800, [](QWidget* p) {
        MovraAnchorDialogOptions o;
        o.title = QStringLiteral("Edit customer");
        o.icon = 57463;
        // Two groups with two sections each, so the dialog has both levels of its navigation to
        // show: Person leads to Name and Address, Contact to Phone and E-mail.
        o.groups = {{QStringLiteral("Person"),
                     {section(QStringLiteral("Name"), {QStringLiteral("First name *"), QStringLiteral("Last name *")}),
                      section(QStringLiteral("Address"), {QStringLiteral("Street"), QStringLiteral("City")})}},
                    {QStringLiteral("Contact"),
                     {section(QStringLiteral("Phone"), {QStringLiteral("Phone number")}),
                      section(QStringLiteral("E-mail"), {QStringLiteral("E-mail address")})}}};
        o.primaryAction = MovraBottomButtonBarAction(QStringLiteral("Save"), [] {});
        o.secondaryAction = MovraBottomButtonBarAction(QStringLiteral("Cancel"), [] {});
        return new MovraAnchorDialog(o, p);
    });
}

// Shows a three-step dialog halfway through. The loop index decides the state of each step: step 0
// is completed and has a summary, step 1 is the one jumped to, and step 2 is still ahead.
void stepperPage(QWidget* page)
{
    ensureTexts();
    pageLayout(page);
    hostDialog(page, QStringLiteral("Stepper dialog on its second step"), 800, [](QWidget* p) {
        QList<MovraStepperDialogOption> options;
        const QStringList titles = {QStringLiteral("Connect the box"), QStringLiteral("Name and location"),
                                    QStringLiteral("Lab devices")};
        for (int i = 0; i < titles.size(); ++i) {
            MovraStepperDialogOption o;
            o.title = titles[i];
            // The index is captured by value, since the builder can run after the loop variable is
            // gone. Index 1 gets the two fields for name and room, the other two steps get the
            // serial number.
            o.builder = [i](QWidget*) {
                return fields(i == 1 ? QStringList{QStringLiteral("Box name *"), QStringLiteral("Room")}
                                     : QStringList{QStringLiteral("Serial number *")});
            };
            o.isCompleted = i == 0;
            // Only the completed step gets a summary; for the others summaryBuilder stays unset.
            if (i == 0) {
                o.summaryBuilder = [](QWidget* parent) {
                    return new MovraText(MovraTextDef::bodySmall(QStringLiteral("SN 4711-0815"),
                                                                 MovraTextOptions().withColor(TextColor::secondary)),
                                         parent);
                };
            }
            // Yields Next, Next and Finish for the indexes 0, 1 and 2. The 2 is the last index of
            // the three titles and has to change together with that list.
            o.primaryAction =
                MovraBottomButtonBarAction(i == 2 ? QStringLiteral("Finish") : QStringLiteral("Next"), {});
            options.append(o);
        }
        MovraStepperDialogOptions so;
        so.title = QStringLiteral("New box");
        so.icon = 57397;
        so.optionGroup = {QStringLiteral("Set-up"), options};
        auto* dialog = new MovraStepperDialog(so, p);
        // Steps are counted from zero, so 1 selects the second one. The call comes after
        // construction because the options hold no starting step here.
        dialog->jumpTo(1);
        return dialog;
    });
}

// Creates a navigation entry whose press handler does nothing. Selection is off unless asked for;
// the scaffold page turns it on for its first entry only.
MovraButton* navButton(IconGlyph glyph, const QString& tooltip, bool selected = false)
{
    return new MovraButton(
        ButtonType::navigationBar,
        MovraButtonOptions().withIcon(glyph).withTooltip(tooltip).withOnPressed([] {}).withSelected(selected));
}

// Shows the complete app frame and, below it, a top bar on its own. The body with its own top bar
// is built first, because the scaffold takes the finished widget in its constructor.
void scaffoldPage(QWidget* page)
{
    ensureTexts();
    pageLayout(page);
    page->layout()->addWidget(caption(QStringLiteral("App scaffold: rail from 1279 pixels, bottom bar below")));
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    bl->setContentsMargins(16, 0, 16, 0);
    bl->addWidget(new MovraTopBar(
        QStringLiteral("Customers"),
        MovraButtonAction(
            QStringLiteral("Add customer"), [] {}, 57411, QStringLiteral("Add customer")),
        QStringLiteral("Miller"), [](const QString&) {}, QStringLiteral("Name, animal, phone number")));
    bl->addWidget(new MovraText(MovraTextDef::bodyLarge(QStringLiteral("The customer list goes here."))));
    bl->addStretch(1);
    auto* avatar = new MovraButton(ButtonType::avatar, MovraButtonOptions().withLabel(QStringLiteral("AM")));
    auto* scaffold = new MovraAppScaffold(
        {navButton(57395, QStringLiteral("Medical cases"), true), navButton(57463, QStringLiteral("Customers")),
         navButton(57396, QStringLiteral("Lab catalog")), navButton(57397, QStringLiteral("Device management"))},
        avatar, navButton(57427, QStringLiteral("Settings")), body, page);
    // Only the height is fixed. The width follows the page, and by the caption it is the width
    // that decides between rail and bottom bar.
    scaffold->setFixedHeight(640);
    page->layout()->addWidget(scaffold);
    page->layout()->addWidget(caption(QStringLiteral("Top bar without an action")));
    // Passes std::nullopt for the action and empty values for the next two arguments, the
    // counterpart to the fully equipped top bar inside the scaffold.
    page->layout()->addWidget(new MovraTopBar(QStringLiteral("Lab catalog"), std::nullopt, {}, {},
                                              QStringLiteral("Search for tests, sample material")));
}

// Builds the sample sidebar for both the master-detail page and the sidebar page. Each call
// creates a new widget tree, because a widget can have only one parent and the two pages could not
// share one.
QWidget* masterSidebar()
{
    // A title with a secondary line below it, used as an entry of both sections.
    auto item = [](const QString& title, const QString& sub) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(new MovraText(MovraTextDef::headlineSmall(title)));
        l->addWidget(new MovraText(MovraTextDef::bodyMedium(sub, MovraTextOptions().withColor(TextColor::secondary))));
        return w;
    };
    auto* add = MovraButton::link(
        MovraButtonOptions().withIcon(57411).withTooltip(QStringLiteral("Add animal")).withOnPressed([] {}));
    // The text is captured by value because the inner function is called later, once for each
    // widget it has to supply. It ignores the flag and the callback it is handed.
    auto dropdownItem = [](const QString& text) {
        return MovraButtonActionBuilder(
            [text](QWidget* p, bool, std::function<void()>) { return new MovraText(MovraTextDef::bodyLarge(text), p); },
            [] {});
    };
    return new MovraMasterDetailSidebar(
        nullptr,
        {new MovraSidebarSection(new MovraSidebarSubtitle(QStringLiteral("Customer")),
                                 {item(QStringLiteral("Anna Miller"), QStringLiteral("Musterstraße 1, Musterstadt"))}),
         new MovraSidebarSection(
             new MovraSidebarSubtitle(QStringLiteral("Animals"), add,
                                      {dropdownItem(QStringLiteral("Bella")), dropdownItem(QStringLiteral("Rex"))}, 0),
             {item(QStringLiteral("Bella"), QStringLiteral("Cat, 4 years, 4.200 kg"))})});
}

// Collects all parts in one options object before the layout is created from it. Title, sidebar,
// headers, tabs and actions are all set, so the sample covers the layout with every one of these
// parts in use.
void masterDetailPage(QWidget* page)
{
    ensureTexts();
    pageLayout(page);
    page->layout()->addWidget(caption(QStringLiteral("Master-detail layout (collapsing header on small displays)")));
    MovraMasterDetailLayoutOptions o;
    o.title = QStringLiteral("Customer details");
    o.onBack = [] {};
    o.sidebar = masterSidebar();
    // The long form of the header: a headline and three secondary lines. The collapsed header is a
    // separate widget with the headline text alone, since one widget could not stand in both
    // places.
    auto* summary = new QWidget;
    auto* sl = new QVBoxLayout(summary);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(new MovraText(MovraTextDef::headlineMedium(QStringLiteral("Anna Miller"))));
    for (const QString& line : {QStringLiteral("Musterstraße 1, Musterstadt"), QStringLiteral("+49 170 1234567"),
                                QStringLiteral("anna.miller@example.org")}) {
        sl->addWidget(
            new MovraText(MovraTextDef::bodyMedium(line, MovraTextOptions().withColor(TextColor::secondary))));
    }
    o.expandedHeader = summary;
    o.collapsedHeader = new MovraText(MovraTextDef::headlineSmall(QStringLiteral("Anna Miller")));
    // Pairs a tab title with a function that builds the tab's content for a given parent. The
    // title is captured by value and reused in the text: Documents becomes "Documents of Bella".
    auto tab = [](const QString& title) {
        return MovraTabPageEntry{title, [title](QWidget* p) {
                                     return new MovraText(MovraTextDef::bodyLarge(title + QStringLiteral(" of Bella")),
                                                          p);
                                 }};
    };
    o.tabs = new MovraTabPageView(
        {tab(QStringLiteral("Treatments")), tab(QStringLiteral("Lab values")), tab(QStringLiteral("Documents"))});
    o.actions = {MovraBottomButtonBarAction(QStringLiteral("Edit customer"), [] {}),
                 MovraBottomButtonBarAction(QStringLiteral("Delete customer"), [] {})};
    auto* layout = new MovraMasterDetailLayout(o, page);
    // Gives the layout a bounded area within the gallery page; its width still follows the page.
    layout->setFixedHeight(640);
    page->layout()->addWidget(layout);
}

void sidebarPage(QWidget* page)
{
    ensureTexts();
    pageLayout(page);
    page->layout()->addWidget(caption(QStringLiteral("Sidebar headline bars, with and without back button")));
    // Passing a callback gives the variant with a back button; the next bar leaves the argument
    // out and shows the one without.
    page->layout()->addWidget(new MovraSidebarHeadlineBar(QStringLiteral("Device management"), [] {}));
    page->layout()->addWidget(new MovraSidebarHeadlineBar(QStringLiteral("Settings")));
    page->layout()->addWidget(caption(QStringLiteral("Sidebar sections")));
    MovraContainerOptions boxOptions;
    boxOptions.insets = QMargins(16, 16, 16, 16);
    auto* box = new MovraContainer(masterSidebar(), boxOptions);
    // The page layout would otherwise stretch the box over the full page width, far wider than a
    // sidebar.
    box->setMaximumWidth(360);
    page->layout()->addWidget(box);
    page->layout()->addWidget(caption(QStringLiteral("Branded background")));
    // Created without a parent and taken over by the page when it is added to the layout. No
    // dialog is shown on it, so it is not marked as a host as on the authentication page.
    auto* background = new MovraBackground(new MovraText(
        MovraTextDef::headlineLarge(QStringLiteral("Welcome"), MovraTextOptions().withColor(TextColor::white))));
    background->setFixedHeight(300);
    page->layout()->addWidget(background);
}

} // namespace

// Stores the page functions without calling them, so asking for the list is cheap and needs no
// loaded texts. A new page function is reachable only once it has an entry here.
std::vector<Page> dialogPages()
{
    return {
        {QStringLiteral("dialog_message_boxes"), messageBoxesPage},
        {QStringLiteral("dialog_simple"), simpleDialogsPage},
        {QStringLiteral("dialog_authentication_about"), authenticationPage},
        {QStringLiteral("dialog_anchor"), anchorPage},
        {QStringLiteral("dialog_stepper"), stepperPage},
        {QStringLiteral("scaffold_top_bar"), scaffoldPage},
        {QStringLiteral("master_detail"), masterDetailPage},
        {QStringLiteral("sidebar_background"), sidebarPage},
    };
}

} // namespace movra::gallery
