#include "core/components/combo_box/movra_combo_box_view.h"

#include "core/bloc/safe_post_frame_callback.h"
#include "core/components/combo_box/movra_combo_box_list.h"
#include "core/components/combo_box/movra_combo_box_list_model.h"
#include "core/components/combo_box/movra_combo_box_navigation.h"
#include "core/components/combo_box/movra_combo_box_rows.h"
#include "core/components/combo_box/movra_combo_box_validators.h"
#include "core/components/combo_box/movra_combo_box_view_parts.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/icons/movra_focus_indicator.h"
#include "core/design/dropdown/movra_dropdown.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace movra {

// The view itself: its field, its state-driven refreshes and its overlay's visibility. The
// overlay's list and rows are built in movra_combo_box_view_overlay.cpp, the keys are handled in
// movra_combo_box_view_keys.cpp.

using namespace combo_box_view;

namespace {

bool isInside(const QWidget* w, const QWidget* ancestor)
{
    return w != nullptr && ancestor != nullptr && (w == ancestor || ancestor->isAncestorOf(w));
}

// A vertically fixed widget is held at its size hint's height, which Qt computes without the
// width: at the width it was given, its hint is the height its content needs there, so a chosen
// entry whose texts wrap gets the lines they take instead of a clipped one-line field.
QSize hintAtCurrentWidth(const QWidget* widget, QSize hint)
{
    if (widget->testAttribute(Qt::WA_Resized) && widget->width() > 0 && widget->hasHeightForWidth()) {
        hint.setHeight(widget->heightForWidth(widget->width()));
    }
    return hint;
}

void refreshHintOnNewWidth(QWidget* widget, const QResizeEvent* event)
{
    if (event->oldSize().width() != event->size().width() && widget->hasHeightForWidth()) {
        widget->updateGeometry();
    }
}

// The field's anchor: the search field or the chosen entry, only as tall as its content.
class ContentHeightAnchor final : public QWidget
{
public:
    QSize sizeHint() const override { return hintAtCurrentWidth(this, QWidget::sizeHint()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        refreshHintOnNewWidth(this, event);
    }
};

} // namespace

MovraComboBoxViewBase::MovraComboBoxViewBase(MovraComboBoxViewConfig config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
}

MovraComboBoxViewBase::~MovraComboBoxViewBase()
{
    shutdownView();
}

void MovraComboBoxViewBase::shutdownView()
{
    // The dropdown reports to the hooks and to the overlay controller: it goes while both exist.
    disconnect(m_focusWatch);
    m_initialised = false;
    delete m_formField;
    m_formField = nullptr;
    m_dropdown = nullptr;
    m_inlineField = nullptr;
}

MovraFormValidator MovraComboBoxViewBase::formValidator() const
{
    ValidatorList list;
    if (!m_config.hasSelectedOptionBuilder) {
        list.append(std::make_shared<MovraComboBoxValidInputValidator>(
            L10n::current().combo_box_invalid_option_selected_validation_message(), ValidationState::error,
            [this](const QVariant& value) { return isValidTextValue(value.toString()); }));
    }
    if (m_config.validator) {
        list.append(m_config.validator->validators());
    }
    return MovraFormValidator(list);
}

void MovraComboBoxViewBase::initialiseView()
{
    MovraComboBoxListModel::Sources sources;
    sources.label = [this](int p, int o) { return optionLabel(p, o); };
    sources.isFocused = [this](int p, int o) { return isRowFocused(p, o); };
    sources.isSelected = [this](int p, int o) { return isRowSelected(p, o); };
    m_model = new MovraComboBoxListModel(std::move(sources), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Its message would otherwise drift away from the field when a column grows it.
    setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    const MovraFormValidator validator = formValidator();
    MovraFormFieldConfig fieldConfig;
    fieldConfig.validator = validator;
    fieldConfig.isTextField = true;
    fieldConfig.enabled = m_config.isEnabled;
    m_formField = new MovraFormField(
        [this](MovraFormField* field) {
            auto* column = new QWidget(field);
            auto* l = new QVBoxLayout(column);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(0);
            m_alertHost = new QWidget(column);
            m_alertHost->setLayout(new QVBoxLayout);
            m_alertHost->layout()->setContentsMargins(0, 0, 0, 8);
            m_alertHost->hide();
            l->addWidget(m_alertHost);

            auto* anchor = new ContentHeightAnchor;
            m_anchorStack = new QStackedLayout(anchor);
            // A stack stretches its page to its own height, and a form column hands its spare
            // height to anything that may grow: the search field or the chosen entry is only as
            // tall as its content.
            anchor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            MovraTextFieldConfig c;
            c.label = m_config.label;
            c.enabled = m_config.isEnabled;
            c.selectAll = true;
            c.secondaryActionIsStop = false;
            c.onChanged = [this](const QString& text) {
                // Typing a search is editing the field: left without a choice, it says so.
                if (m_formField) {
                    m_formField->markTouched();
                }
                search(text);
            };
            c.secondaryAction = MovraButtonAction(std::nullopt, ActionCallback([this] { toggleOverlay(); }),
                                                  kGlyphClosed, L10n::current().tooltip_action_toggle_combobox());
            m_inlineField = new MovraTextField(c, anchor);
            m_inlineField->setObjectName(m_config.label + QStringLiteral("-searchField"));
            m_anchorStack->addWidget(m_inlineField);

            MovraDropdown::Options o;
            o.overlaySize = [this] {
                return displaySizeOf(this) == DisplaySize::large ? OverlaySize::parent : OverlaySize::fullScreen;
            };
            o.height = m_config.overlayHeight;
            o.anchorHeight = 48;
            o.onVisibilityChanged = [this](bool visible) { updateOverlayVisibility(visible); };
            o.onTapOutside = [this] { dismiss(); };
            m_dropdown = new MovraDropdown(
                &m_controller, anchor,
                [this](QWidget* parent, bool isFullScreen) { return buildOverlay(parent, isFullScreen); }, o, column);
            l->addWidget(m_dropdown);
            return column;
        },
        QVariant(QString()), fieldConfig, this);
    outer->addWidget(m_formField);
    // A press on the field's arrow or clear button, which take no focus themselves, would hand the
    // focus to the nearest ancestor that takes it (a page's scroll area) and back: the field would
    // leave and re-enter between press and release. The press puts the focus in the editor instead.
    m_inlineField->setFocusProxy(m_inlineField->editor());
    setInlineFocusPolicy(m_config.isEnabled);
    watchKeys(m_inlineField->editor());
    if (m_inlineField->secondaryButton()) {
        m_inlineField->secondaryButton()->setFocusPolicy(Qt::NoFocus);
    }

    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus that goes nowhere because the window went away or to the background is no leave.
        if (now == nullptr && QApplication::activeWindow() != window()) {
            return;
        }
        const bool inside = owns(now);
        if (inside != m_last.hasFocus) {
            focusChanged(inside);
        }
    });
    m_initialised = true;
    refreshFields();
}

void MovraComboBoxViewBase::setInlineFocusPolicy(bool enabled)
{
    // Qt hands a focus policy on to the focus proxy: set on the field, it would make the editor
    // a click-only stop that Tab passes by. The editor is the field's Tab stop.
    m_inlineField->setFocusPolicy(enabled ? Qt::ClickFocus : Qt::NoFocus);
    m_inlineField->editor()->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

bool MovraComboBoxViewBase::owns(const QWidget* widget) const
{
    return isInside(widget, this) || (m_dropdown && isInside(widget, m_dropdown->overlay()));
}

QSize MovraComboBoxViewBase::sizeHint() const
{
    return hintAtCurrentWidth(this, QWidget::sizeHint());
}

void MovraComboBoxViewBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshHintOnNewWidth(this, event);
}

void MovraComboBoxViewBase::setValidator(std::optional<MovraFormValidator> validator)
{
    m_config.validator = std::move(validator);
    if (m_initialised) {
        refreshFields();
        refreshSelectedField();
    }
}

void MovraComboBoxViewBase::setViewEnabled(bool enabled)
{
    m_config.isEnabled = enabled;
    if (m_initialised) {
        m_inlineField->setFieldEnabled(enabled);
        setInlineFocusPolicy(enabled);
        m_formField->setFieldEnabled(enabled);
        if (m_selectedField) {
            // The chosen entry was built for the old state (a field enabled once its list has
            // loaded): built anew, it takes the focus and opens the list as an enabled one does.
            refreshSelectedField();
        }
    }
}

void MovraComboBoxViewBase::setLabel(const QString& label)
{
    if (label == m_config.label) {
        return;
    }
    m_config.label = label;
    if (!m_initialised) {
        return;
    }
    m_inlineField->setLabel(label);
    m_inlineField->setObjectName(label + QStringLiteral("-searchField"));
    if (m_fullScreenField) {
        m_fullScreenField->setLabel(label);
        m_fullScreenField->setObjectName(label + QStringLiteral("-fullScreenSearchField"));
    }
    if (m_selectedField) {
        refreshSelectedField();
    }
}

void MovraComboBoxViewBase::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_language.update() || !m_initialised) {
        return;
    }
    refreshFields();
    if (m_selectedField) {
        refreshSelectedField();
    }
    // A message under the field was read in the language before.
    if (const auto& result = m_formField->lastResult(); result && result->message) {
        validate();
    }
}

bool MovraComboBoxViewBase::validate()
{
    if (!m_formField) {
        return true;
    }
    bool ok = m_formField->validate();
    if (m_selectedField && m_selectedField->isVisible()) {
        ok = m_selectedField->validate() && ok;
    }
    return ok;
}

QList<int> MovraComboBoxViewBase::rowCounts() const
{
    QList<int> counts;
    const int extra = m_config.optionActionLabel ? 1 : 0;
    const bool shown = !m_list.isNull();
    for (int count : m_last.optionCounts) {
        counts.append(shown ? count + extra : 0);
    }
    return counts;
}

QWidget* MovraComboBoxViewBase::rowWidget(int parentIndex, int optionIndex) const
{
    if (!m_list) {
        return nullptr;
    }
    return m_list->rowWidget(m_model->rowOf(MovraComboBoxOptionIndex{parentIndex, optionIndex}));
}

QRect MovraComboBoxViewBase::shownRowRect(int parentIndex, int optionIndex) const
{
    if (!m_list || !m_list->isVisible()) {
        return {};
    }
    const int row = m_model->rowOf(MovraComboBoxOptionIndex{parentIndex, optionIndex});
    const std::vector<int> inSight = m_list->rowsInSight();
    if (row < 0 || std::find(inSight.begin(), inSight.end(), row) == inSight.end()) {
        return {};
    }
    return m_list->rowRect(row).intersected(m_list->viewport()->rect());
}

MovraComboBoxList* MovraComboBoxViewBase::optionList() const
{
    return m_list;
}

QWidget* MovraComboBoxViewBase::overlayContent() const
{
    return m_overlayRoot;
}

// ---- reactions to the state ----

void MovraComboBoxViewBase::applySnapshot(const MovraComboBoxViewSnapshot& next)
{
    const MovraComboBoxViewSnapshot previous = m_last;
    m_last = next;
    if (!m_initialised || !m_formField) {
        return;
    }
    if (previous.hasFocus && !next.hasFocus) {
        safePostFrameCallback(this, [this] {
            if (m_formField && m_formField->isTouched()) {
                validate();
            }
        });
    }
    if (previous.selectionRevision != next.selectionRevision) {
        refreshSelectedField();
        safePostFrameCallback(this, [this] {
            if (m_selectedField && m_selectedField->isVisible()) {
                m_selectedField->validate();
                if (m_last.hasSelection) {
                    m_formField->validate();
                }
            } else {
                m_formField->validate();
            }
        });
    }
    if (previous.isOverlayVisible != next.isOverlayVisible) {
        overlayVisibilityChanged(next.isOverlayVisible);
        refreshSelectedField();
    }
    const bool listChanged = previous.groupsRevision != next.groupsRevision || previous.isLoading != next.isLoading ||
                             previous.hasNextPage != next.hasNextPage || !sameFailure(previous.failure, next.failure);
    if (listChanged) {
        rebuildList();
    } else if (previous.currentOptionIndex != next.currentOptionIndex ||
               previous.isFooterFocused != next.isFooterFocused ||
               previous.selectionRevision != next.selectionRevision) {
        refreshRows();
    }
    if (m_footerIndicator) {
        m_footerIndicator->setHasFocus(next.isFooterFocused);
    }
    refreshFields();
}

void MovraComboBoxViewBase::refreshFields()
{
    const auto& s = m_last;
    QString shown;
    if (s.isAddNewOptionFocused) {
        shown = QString();
    } else if (s.focusedOptionLabel) {
        shown = *s.focusedOptionLabel;
    } else {
        shown = s.textFieldValue;
    }
    const bool hasText = !s.textFieldValue.isEmpty() && m_config.isClearable;
    std::optional<MovraTextFieldAction> action;
    if (hasText) {
        // One callback for the life of the view: an action that compares unequal makes the field
        // build its buttons anew on every change of the state, the focus leaving among them. Under
        // a press that replaced the arrow being clicked, and a field that had just lost the focus
        // to a button elsewhere took it back from that button (a click into a window coming back
        // from the background), so the first click did nothing.
        if (!m_clearAction) {
            m_clearAction = ActionCallback([this] {
                // Cleared by keyboard, the focus stays in the field instead of on a button that goes.
                const bool fromButton = m_inlineField->actionButton() != nullptr &&
                                        m_inlineField->actionButton()->hasFocus();
                clear();
                if (fromButton && m_inlineField->isVisible()) {
                    m_inlineField->editor()->setFocus(Qt::TabFocusReason);
                }
            });
        }
        action = MovraTextFieldAction(kGlyphClear, m_clearAction, L10n::current().tooltip_clear_serach_field());
    } else {
        action = MovraTextFieldAction(kGlyphSearch, ActionCallback());
    }
    const MovraFormValidator validator = formValidator();
    std::optional<MovraFormValidator> marker;
    if (validator.hasRequired()) {
        marker = MovraFormValidator({std::make_shared<MovraComboBoxRequiredValidator>()});
    }
    for (MovraTextField* field : {m_inlineField, m_fullScreenField.data()}) {
        if (!field) {
            continue;
        }
        field->setValue(shown);
        if (field->config().action != action) {
            field->setAction(action);
        }
        if (MovraButton* b = field->actionButton()) {
            // The clear button is a Tab stop of its own; a click leaves the focus where it is.
            b->setFocusPolicy(hasText && m_config.isEnabled ? Qt::TabFocus : Qt::NoFocus);
        }
    }
    m_inlineField->setValidator(marker);
    if (MovraButton* toggle = m_inlineField->secondaryButton()) {
        MovraButtonOptions o = toggle->options();
        o.iconData = s.isOverlayVisible ? kGlyphOpen : kGlyphClosed;
        o.tooltip = L10n::current().tooltip_action_toggle_combobox();
        o.onPressed = m_config.isEnabled ? std::function<void()>([this] { toggleOverlay(); }) : std::function<void()>();
        toggle->setOptions(o);
        toggle->setFocusPolicy(Qt::NoFocus);
    }
    const bool selectedShown = m_config.hasSelectedOptionBuilder && s.hasSelection && !s.isOverlayVisible;
    m_formField->setValue(QVariant(s.textFieldValue));
    m_formField->setValidator(selectedShown ? std::nullopt : std::optional<MovraFormValidator>(validator));
    m_formField->setHasFocus(s.hasFocus);
    if (m_selectedField) {
        // The chosen entry shows the focus like the search field does.
        m_selectedField->setHasFocus(s.hasFocus);
    }
    const auto& result = m_formField->lastResult();
    // The message is shown once, under the field; the text field only takes its colour.
    m_inlineField->setValidationResult(
        result ? std::optional<FormValidationResult>(FormValidationResult{result->state, std::nullopt}) : std::nullopt);
}

void MovraComboBoxViewBase::refreshSelectedField()
{
    const bool show = m_config.hasSelectedOptionBuilder && m_last.hasSelection && !m_last.isOverlayVisible;
    const bool hadFocus = owns(QApplication::focusWidget());
    // The entry shown before goes only once its successor is the stack's current page: removed
    // while current, it would be hidden with the focus in it, and Qt would hand the focus on to
    // the next control outside the field, which closes the list that is just opening.
    QPointer<MovraFormField> previous = m_selectedField;
    m_selectedField = nullptr;
    if (hadFocus && previous && previous->isAncestorOf(QApplication::focusWidget())) {
        // The anchor, inside the field, holds the focus while the pages change.
        m_anchorStack->parentWidget()->setFocus(Qt::OtherFocusReason);
    }
    const auto dropPrevious = [this, previous] {
        if (previous) {
            m_anchorStack->removeWidget(previous);
            previous->hide();
            previous->deleteLater();
        }
    };
    if (!show) {
        m_anchorStack->setCurrentWidget(m_inlineField);
        if (hadFocus && QApplication::focusWidget() != m_inlineField->editor()) {
            m_inlineField->editor()->setFocus(Qt::OtherFocusReason);
        }
        dropPrevious();
        refreshAlert();
        return;
    }
    MovraFormFieldConfig c;
    c.label = m_config.label;
    c.validator = formValidator();
    c.enabled = m_config.isEnabled;
    c.hasFocus = m_last.hasFocus;
    c.isTextField = true;
    c.buttonIcon = kGlyphClear;
    c.buttonTooltip = L10n::current().tooltip_delete_combo_box_item();
    c.buttonOnPressed = [this] { clear(); };
    auto* suffix = new QWidget;
    auto* sl = new QHBoxLayout(suffix);
    sl->setContentsMargins(0, 0, 0, 0);
    MovraDividerOptions d;
    d.horizontal = false;
    auto* divider = new MovraDivider(d, suffix);
    divider->setFixedHeight(64);
    sl->addWidget(divider);
    auto* toggle = MovraButton::link(MovraButtonOptions()
                                         .withIcon(kGlyphClosed)
                                         .withTooltip(L10n::current().tooltip_action_toggle_combobox())
                                         .withOnPressed([this] {
                                             if (m_config.isEnabled) {
                                                 toggleOverlay();
                                             }
                                         }),
                                     suffix);
    toggle->setFixedSize(48, 48);
    toggle->setFocusPolicy(Qt::NoFocus);
    sl->addWidget(toggle);
    c.suffixIcon = suffix;
    auto* field = new MovraFormField(
        [this](MovraFormField* f) {
            auto* holder = new QWidget(f);
            holder->setObjectName(QStringLiteral("comboBoxSelectedOption"));
            holder->setFocusPolicy(m_config.isEnabled ? Qt::StrongFocus : Qt::NoFocus);
            auto* l = new QVBoxLayout(holder);
            l->setContentsMargins(0, 4, 0, 4);
            if (QWidget* content = buildSelectedOption(holder)) {
                noFocusBelow(content);
                l->addWidget(content);
            }
            watchKeys(holder);
            return holder;
        },
        QVariant(m_last.textFieldValue), c, nullptr);
    field->setObjectName(m_config.label);
    connect(field, &MovraFormField::validated, this, [this] { refreshAlert(); });
    m_selectedField = field;
    m_anchorStack->addWidget(field);
    m_anchorStack->setCurrentWidget(field);
    if (hadFocus) {
        field->control()->setFocus(Qt::OtherFocusReason);
    }
    dropPrevious();
    refreshAlert();
}

void MovraComboBoxViewBase::refreshAlert()
{
    if (!m_alertHost) {
        return;
    }
    for (QWidget* child : m_alertHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    bool show = false;
    if (m_config.alert && m_selectedField && m_selectedField->displayedMessage()) {
        show = *m_selectedField->displayedMessage() != L10n::current().common_field_validation_error_message();
    }
    if (show) {
        m_alertHost->layout()->addWidget(new MovraAlert(*m_config.alert, m_alertHost));
    }
    m_alertHost->setVisible(show);
}

void MovraComboBoxViewBase::overlayVisibilityChanged(bool visible)
{
    if (visible) {
        if (!m_controller.isShowing()) {
            m_controller.show();
        }
        safePostFrameCallback(this, [this] {
            if (!m_last.isOverlayVisible) {
                return;
            }
            // The keyboard starts on the chosen option, however the list was opened.
            if (!m_last.currentOptionIndex) {
                scrollToCurrentOption();
            }
            if (displaySizeOf(this) == DisplaySize::large || !m_fullScreenField) {
                m_inlineField->editor()->setFocus(Qt::OtherFocusReason);
            } else {
                m_fullScreenField->editor()->setFocus(Qt::OtherFocusReason);
            }
        });
        return;
    }
    // Closing takes the focus back to the field only from inside the combo box, so a click
    // into another input keeps its focus.
    QWidget* focused = QApplication::focusWidget();
    const bool fromInside = focused == nullptr || owns(focused);
    if (m_controller.isShowing()) {
        m_controller.hide();
    }
    // The closed overlay is built anew when it opens again; until then nothing in it is kept up to
    // date (options renamed in a new language would rebuild its hidden list, its loading indicator
    // and its empty result on the way).
    m_listLayout = nullptr;
    m_list = nullptr;
    m_listFilledForSearch.reset();
    m_fullScreenField = nullptr;
    m_footerIndicator = nullptr;
    if (fromInside && m_inlineField->isVisible()) {
        m_inlineField->editor()->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace movra
