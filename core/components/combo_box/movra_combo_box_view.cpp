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
    : QWidget(parent), config_(std::move(config))
{
}

MovraComboBoxViewBase::~MovraComboBoxViewBase()
{
    shutdownView();
}

void MovraComboBoxViewBase::shutdownView()
{
    // The dropdown reports to the hooks and to the overlay controller: it goes while both exist.
    disconnect(focusWatch_);
    initialised_ = false;
    delete formField_;
    formField_ = nullptr;
    dropdown_ = nullptr;
    inlineField_ = nullptr;
}

MovraFormValidator MovraComboBoxViewBase::formValidator() const
{
    ValidatorList list;
    if (!config_.hasSelectedOptionBuilder) {
        list.append(std::make_shared<MovraComboBoxValidInputValidator>(
            L10n::current().combo_box_invalid_option_selected_validation_message(), ValidationState::error,
            [this](const QVariant& value) { return isValidTextValue(value.toString()); }));
    }
    if (config_.validator) {
        list.append(config_.validator->validators());
    }
    return MovraFormValidator(list);
}

void MovraComboBoxViewBase::initialiseView()
{
    MovraComboBoxListModel::Sources sources;
    sources.label = [this](int p, int o) { return optionLabel(p, o); };
    sources.isFocused = [this](int p, int o) { return isRowFocused(p, o); };
    sources.isSelected = [this](int p, int o) { return isRowSelected(p, o); };
    model_ = new MovraComboBoxListModel(std::move(sources), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Its message would otherwise drift away from the field when a column grows it.
    setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    const MovraFormValidator validator = formValidator();
    MovraFormFieldConfig fieldConfig;
    fieldConfig.validator = validator;
    fieldConfig.isTextField = true;
    fieldConfig.enabled = config_.isEnabled;
    formField_ = new MovraFormField(
        [this](MovraFormField* field) {
            auto* column = new QWidget(field);
            auto* l = new QVBoxLayout(column);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(0);
            alertHost_ = new QWidget(column);
            alertHost_->setLayout(new QVBoxLayout);
            alertHost_->layout()->setContentsMargins(0, 0, 0, 8);
            alertHost_->hide();
            l->addWidget(alertHost_);

            auto* anchor = new ContentHeightAnchor;
            anchorStack_ = new QStackedLayout(anchor);
            // A stack stretches its page to its own height, and a form column hands its spare
            // height to anything that may grow: the search field or the chosen entry is only as
            // tall as its content.
            anchor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            MovraTextFieldConfig c;
            c.label = config_.label;
            c.enabled = config_.isEnabled;
            c.selectAll = true;
            c.onChanged = [this](const QString& text) {
                // Typing a search is editing the field: left without a choice, it says so.
                if (formField_) {
                    formField_->markTouched();
                }
                search(text);
            };
            c.secondaryAction = MovraButtonAction(std::nullopt, ActionCallback([this] { toggleOverlay(); }),
                                                  kGlyphClosed, L10n::current().tooltip_action_toggle_combobox());
            inlineField_ = new MovraTextField(c, anchor);
            inlineField_->setObjectName(config_.label + QStringLiteral("-searchField"));
            anchorStack_->addWidget(inlineField_);

            MovraDropdown::Options o;
            o.overlaySize = [this] {
                return displaySizeOf(this) == DisplaySize::large ? OverlaySize::parent : OverlaySize::fullScreen;
            };
            o.height = config_.overlayHeight;
            o.anchorHeight = 48;
            o.onVisibilityChanged = [this](bool visible) { updateOverlayVisibility(visible); };
            o.onTapOutside = [this] { dismiss(); };
            dropdown_ = new MovraDropdown(
                &controller_, anchor,
                [this](QWidget* parent, bool isFullScreen) { return buildOverlay(parent, isFullScreen); }, o,
                column);
            l->addWidget(dropdown_);
            return column;
        },
        QVariant(QString()), fieldConfig, this);
    outer->addWidget(formField_);
    // A press on the field's arrow or clear button, which take no focus themselves, would hand the
    // focus to the nearest ancestor that takes it (a page's scroll area) and back: the field would
    // leave and re-enter between press and release. The press puts the focus in the editor instead.
    inlineField_->setFocusProxy(inlineField_->editor());
    inlineField_->setFocusPolicy(config_.isEnabled ? Qt::ClickFocus : Qt::NoFocus);
    watchKeys(inlineField_->editor());
    if (inlineField_->secondaryButton()) {
        inlineField_->secondaryButton()->setFocusPolicy(Qt::NoFocus);
    }

    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus that goes nowhere because the window went away or to the background is no leave.
        if (now == nullptr && QApplication::activeWindow() != window()) {
            return;
        }
        const bool inside = owns(now);
        if (inside != last_.hasFocus) {
            focusChanged(inside);
        }
    });
    initialised_ = true;
    refreshFields();
}

bool MovraComboBoxViewBase::owns(const QWidget* widget) const
{
    return isInside(widget, this) || (dropdown_ && isInside(widget, dropdown_->overlay()));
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
    config_.validator = std::move(validator);
    if (initialised_) {
        refreshFields();
        refreshSelectedField();
    }
}

void MovraComboBoxViewBase::setViewEnabled(bool enabled)
{
    config_.isEnabled = enabled;
    if (initialised_) {
        inlineField_->setFieldEnabled(enabled);
        inlineField_->setFocusPolicy(enabled ? Qt::ClickFocus : Qt::NoFocus);
        formField_->setFieldEnabled(enabled);
        if (selectedField_) {
            selectedField_->setFieldEnabled(enabled);
        }
    }
}

bool MovraComboBoxViewBase::validate()
{
    if (!formField_) {
        return true;
    }
    bool ok = formField_->validate();
    if (selectedField_ && selectedField_->isVisible()) {
        ok = selectedField_->validate() && ok;
    }
    return ok;
}

QList<int> MovraComboBoxViewBase::rowCounts() const
{
    QList<int> counts;
    const int extra = config_.optionActionLabel ? 1 : 0;
    const bool shown = !list_.isNull();
    for (int count : last_.optionCounts) {
        counts.append(shown ? count + extra : 0);
    }
    return counts;
}

QWidget* MovraComboBoxViewBase::rowWidget(int parentIndex, int optionIndex) const
{
    if (!list_) {
        return nullptr;
    }
    return list_->rowWidget(model_->rowOf(MovraComboBoxOptionIndex{parentIndex, optionIndex}));
}

MovraComboBoxList* MovraComboBoxViewBase::optionList() const
{
    return list_;
}

QWidget* MovraComboBoxViewBase::overlayContent() const
{
    return overlayRoot_;
}

// ---- reactions to the state ----

void MovraComboBoxViewBase::applySnapshot(const MovraComboBoxViewSnapshot& next)
{
    const MovraComboBoxViewSnapshot previous = last_;
    last_ = next;
    if (!initialised_ || !formField_) {
        return;
    }
    if (previous.hasFocus && !next.hasFocus) {
        safePostFrameCallback(this, [this] {
            if (formField_ && formField_->isTouched()) {
                validate();
            }
        });
    }
    if (previous.selectionRevision != next.selectionRevision) {
        refreshSelectedField();
        safePostFrameCallback(this, [this] {
            if (selectedField_ && selectedField_->isVisible()) {
                selectedField_->validate();
                if (last_.hasSelection) {
                    formField_->validate();
                }
            } else {
                formField_->validate();
            }
        });
    }
    if (previous.isOverlayVisible != next.isOverlayVisible) {
        overlayVisibilityChanged(next.isOverlayVisible);
        refreshSelectedField();
    }
    const bool listChanged = previous.groupsRevision != next.groupsRevision
        || previous.isLoading != next.isLoading || previous.hasNextPage != next.hasNextPage
        || !sameFailure(previous.failure, next.failure);
    if (listChanged) {
        rebuildList();
    } else if (previous.currentOptionIndex != next.currentOptionIndex
               || previous.isFooterFocused != next.isFooterFocused
               || previous.selectionRevision != next.selectionRevision) {
        refreshRows();
    }
    if (footerIndicator_) {
        footerIndicator_->setHasFocus(next.isFooterFocused);
    }
    refreshFields();
}

void MovraComboBoxViewBase::refreshFields()
{
    const auto& s = last_;
    QString shown;
    if (s.isAddNewOptionFocused) {
        shown = QString();
    } else if (s.focusedOptionLabel) {
        shown = *s.focusedOptionLabel;
    } else {
        shown = s.textFieldValue;
    }
    const bool hasText = !s.textFieldValue.isEmpty();
    std::optional<MovraTextFieldAction> action;
    if (hasText) {
        // One callback for the life of the view: an action that compares unequal makes the field
        // build its buttons anew on every change of the state, the focus leaving among them. Under
        // a press that replaced the arrow being clicked, and a field that had just lost the focus
        // to a button elsewhere took it back from that button (a click into a window coming back
        // from the background), so the first click did nothing.
        if (!clearAction_) {
            clearAction_ = ActionCallback([this] { clear(); });
        }
        action = MovraTextFieldAction(kGlyphClear, clearAction_, L10n::current().tooltip_clear_serach_field());
    } else {
        action = MovraTextFieldAction(kGlyphSearch, ActionCallback());
    }
    const MovraFormValidator validator = formValidator();
    std::optional<MovraFormValidator> marker;
    if (validator.hasRequired()) {
        marker = MovraFormValidator({std::make_shared<MovraComboBoxRequiredValidator>()});
    }
    for (MovraTextField* field : {inlineField_, fullScreenField_.data()}) {
        if (!field) {
            continue;
        }
        field->setValue(shown);
        if (field->config().action != action) {
            field->setAction(action);
        }
        if (MovraButton* b = field->actionButton()) {
            b->setFocusPolicy(Qt::NoFocus);
        }
    }
    inlineField_->setValidator(marker);
    if (MovraButton* toggle = inlineField_->secondaryButton()) {
        MovraButtonOptions o = toggle->options();
        o.iconData = s.isOverlayVisible ? kGlyphOpen : kGlyphClosed;
        o.onPressed = config_.isEnabled ? std::function<void()>([this] { toggleOverlay(); }) : std::function<void()>();
        toggle->setOptions(o);
        toggle->setFocusPolicy(Qt::NoFocus);
    }
    const bool selectedShown = config_.hasSelectedOptionBuilder && s.hasSelection && !s.isOverlayVisible;
    formField_->setValue(QVariant(s.textFieldValue));
    formField_->setValidator(selectedShown ? std::nullopt : std::optional<MovraFormValidator>(validator));
    formField_->setHasFocus(s.hasFocus);
    const auto& result = formField_->lastResult();
    // The message is shown once, under the field; the text field only takes its colour.
    inlineField_->setValidationResult(result ? std::optional<FormValidationResult>(
                                                   FormValidationResult{result->state, std::nullopt})
                                             : std::nullopt);
}

void MovraComboBoxViewBase::refreshSelectedField()
{
    const bool show = config_.hasSelectedOptionBuilder && last_.hasSelection && !last_.isOverlayVisible;
    if (selectedField_) {
        anchorStack_->removeWidget(selectedField_);
        selectedField_->deleteLater();
        selectedField_->hide();
        selectedField_ = nullptr;
    }
    if (!show) {
        anchorStack_->setCurrentWidget(inlineField_);
        refreshAlert();
        return;
    }
    const bool hadFocus = owns(QApplication::focusWidget());
    MovraFormFieldConfig c;
    c.label = config_.label;
    c.validator = formValidator();
    c.enabled = config_.isEnabled;
    c.hasFocus = last_.hasFocus;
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
                                             if (config_.isEnabled) {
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
            holder->setFocusPolicy(config_.isEnabled ? Qt::StrongFocus : Qt::NoFocus);
            auto* l = new QVBoxLayout(holder);
            l->setContentsMargins(0, 4, 0, 4);
            if (QWidget* content = buildSelectedOption(holder)) {
                noFocusBelow(content);
                l->addWidget(content);
            }
            watchKeys(holder);
            return holder;
        },
        QVariant(last_.textFieldValue), c, nullptr);
    field->setObjectName(config_.label);
    connect(field, &MovraFormField::validated, this, [this] { refreshAlert(); });
    selectedField_ = field;
    anchorStack_->addWidget(field);
    anchorStack_->setCurrentWidget(field);
    if (hadFocus) {
        field->control()->setFocus(Qt::OtherFocusReason);
    }
    refreshAlert();
}

void MovraComboBoxViewBase::refreshAlert()
{
    if (!alertHost_) {
        return;
    }
    for (QWidget* child : alertHost_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    bool show = false;
    if (config_.alert && selectedField_ && selectedField_->displayedMessage()) {
        show = *selectedField_->displayedMessage() != L10n::current().common_field_validation_error_message();
    }
    if (show) {
        alertHost_->layout()->addWidget(new MovraAlert(*config_.alert, alertHost_));
    }
    alertHost_->setVisible(show);
}

void MovraComboBoxViewBase::overlayVisibilityChanged(bool visible)
{
    if (visible) {
        if (!controller_.isShowing()) {
            controller_.show();
        }
        safePostFrameCallback(this, [this] {
            if (!last_.isOverlayVisible) {
                return;
            }
            if (displaySizeOf(this) == DisplaySize::large || !fullScreenField_) {
                inlineField_->editor()->setFocus(Qt::OtherFocusReason);
            } else {
                fullScreenField_->editor()->setFocus(Qt::OtherFocusReason);
            }
        });
        return;
    }
    // Closing takes the focus back to the field only from inside the combo box, so a click
    // into another input keeps its focus.
    QWidget* focused = QApplication::focusWidget();
    const bool fromInside = focused == nullptr || owns(focused);
    if (controller_.isShowing()) {
        controller_.hide();
    }
    if (fromInside && inlineField_->isVisible()) {
        inlineField_->editor()->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace movra
