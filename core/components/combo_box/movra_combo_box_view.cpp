#include "core/components/combo_box/movra_combo_box_view.h"

#include "core/bloc/safe_post_frame_callback.h"
#include "core/components/combo_box/movra_combo_box_list.h"
#include "core/components/combo_box/movra_combo_box_list_model.h"
#include "core/components/combo_box/movra_combo_box_navigation.h"
#include "core/components/combo_box/movra_combo_box_rows.h"
#include "core/components/combo_box/movra_combo_box_validators.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/icons/movra_focus_indicator.h"
#include "core/design/movra_dropdown/movra_dropdown.h"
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
#include <QStackedLayout>
#include <QVBoxLayout>

namespace movra {

namespace nav = combo_box_navigation;

namespace {

constexpr IconGlyph kGlyphAdd = 0xE043;
constexpr IconGlyph kGlyphClear = 0xE08D;
constexpr IconGlyph kGlyphSearch = 0xE014;
constexpr IconGlyph kGlyphOpen = 0xE03B;
constexpr IconGlyph kGlyphClosed = 0xE01B;

bool isInside(const QWidget* w, const QWidget* ancestor)
{
    return w != nullptr && ancestor != nullptr && (w == ancestor || ancestor->isAncestorOf(w));
}

void noFocusBelow(QWidget* widget)
{
    widget->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
    }
}

QWidget* gap(int height, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setFixedHeight(height);
    return w;
}

} // namespace

namespace {

// A header box painted in the overlay's colour.
class SurfaceBox : public QWidget
{
public:
    SurfaceBox(QRgb color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(color_)); }

private:
    QRgb color_;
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

            auto* anchor = new QWidget;
            anchorStack_ = new QStackedLayout(anchor);
            // A stack stretches its page to its own height, and a form column hands its spare
            // height to anything that may grow: the search field or the chosen entry is only as
            // tall as its content.
            anchor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            MovraTextFieldConfig c;
            c.label = config_.label;
            c.enabled = config_.isEnabled;
            c.selectAll = true;
            c.onChanged = [this](const QString& text) { search(text); };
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
        action = MovraTextFieldAction(kGlyphClear, ActionCallback([this] { clear(); }),
                                      L10n::current().tooltip_clear_serach_field());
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

// ---- overlay ----

QWidget* MovraComboBoxViewBase::buildOverlay(QWidget* parent, bool isFullScreen)
{
    auto* root = new QWidget(parent);
    root->setObjectName(QStringLiteral("comboBoxOverlay"));
    auto* l = new QVBoxLayout(root);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    fullScreenField_ = nullptr;
    list_ = nullptr;
    listFilledForSearch_.reset();
    overlayColor_ = isFullScreen ? movraOf(this).color.background : movraOf(this).color.surface;
    if (isFullScreen) {
        l->addWidget(new MovraDialogHeadlineBar(config_.label, [this] { dismiss(); }, std::nullopt, root));
        l->addWidget(gap(16, root));
        MovraTextFieldConfig c;
        c.label = config_.label;
        c.onChanged = [this](const QString& text) { search(text); };
        auto* field = new MovraTextField(c, root);
        field->setObjectName(config_.label + QStringLiteral("-fullScreenSearchField"));
        auto* padded = new QWidget(root);
        auto* pl = new QVBoxLayout(padded);
        pl->setContentsMargins(16, 0, 16, 0);
        pl->addWidget(field);
        l->addWidget(padded);
        l->addWidget(gap(4, root));
        fullScreenField_ = field;
        watchKeys(field->editor());
    }
    auto* listHost = new QWidget(root);
    listLayout_ = new QVBoxLayout(listHost);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    l->addWidget(listHost, 1);
    footerIndicator_ = nullptr;
    if (config_.footerAction) {
        l->addWidget(new MovraDivider(MovraDividerOptions{}, root));
        auto* footer = new QWidget(root);
        auto* fl = new QVBoxLayout(footer);
        fl->setContentsMargins(16, 8, 16, 8);
        auto* button = MovraButton::link(MovraButtonOptions()
                                             .withIcon(kGlyphAdd)
                                             .withLabel(config_.footerAction->label().value_or(QString()))
                                             .withOnPressed([this] { onAddNewParentOption(); }),
                                         footer);
        button->setObjectName(QStringLiteral("comboBoxFooterAction"));
        button->setFocusPolicy(Qt::NoFocus);
        fl->addWidget(button, 0, Qt::AlignLeft);
        footerIndicator_ = new MovraFocusIndicator(button, false, footer);
        footerIndicator_->setHasFocus(last_.isFooterFocused);
        l->addWidget(footer);
    }
    overlayRoot_ = root;
    rebuildList();
    refreshFields();
    return root;
}

void MovraComboBoxViewBase::clearListHost()
{
    list_ = nullptr;
    listFilledForSearch_.reset();
    if (!listLayout_) {
        return;
    }
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the overlay at once, deleted once the event that led here is over.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

void MovraComboBoxViewBase::rebuildList()
{
    if (!listLayout_) {
        list_ = nullptr;
        return;
    }
    QWidget* host = listLayout_->parentWidget();
    const auto& s = last_;
    const bool noGroups = s.optionCounts.isEmpty();
    if (s.isLoading && noGroups) {
        clearListHost();
        listLayout_->addWidget(new MovraProgressIndicator(false, std::nullopt, std::nullopt, host), 0, Qt::AlignCenter);
        return;
    }
    if (noGroups) {
        clearListHost();
        MovraAlertOptions o;
        o.title = L10n::current().search_no_results_title();
        o.style = AlertStyle::warning;
        auto* alert = new MovraAlert(o, host);
        alert->setObjectName(QStringLiteral("comboBoxNoResults"));
        auto* box = new QWidget(host);
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(16, 16, 16, 16);
        bl->addWidget(alert, 0, Qt::AlignTop | Qt::AlignHCenter);
        bl->addStretch();
        listLayout_->addWidget(box);
        return;
    }
    if (s.failure) {
        clearListHost();
        MovraAlertOptions o;
        const QString title = L10n::message(s.failure->titleCode());
        const QString text = L10n::message(s.failure->errorCode());
        o.title = title.isEmpty() ? L10n::message(u"error_common_error") : title;
        o.text = text.isEmpty() ? L10n::message(u"error_common_error_description") : text;
        o.style = AlertStyle::error;
        auto* alert = new MovraAlert(o, host);
        alert->setObjectName(QStringLiteral("comboBoxFailure"));
        auto* box = new QWidget(host);
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(16, 16, 16, 16);
        bl->addWidget(alert, 0, Qt::AlignTop);
        bl->addStretch();
        listLayout_->addWidget(box);
        return;
    }
    // The list stays while its groups change: only the rows in sight are built again.
    const bool hasAction = config_.optionActionLabel.has_value();
    if (!list_) {
        clearListHost();
        model_->setGroups(s.optionCounts, hasAction, s.isLoading);
        auto* list = new MovraComboBoxList(
            model_, [this](int row, QWidget* parent) { return buildListRow(row, parent); }, config_.hasStickyHeaders,
            host);
        list->setObjectName(QStringLiteral("comboBoxList"));
        connect(list, &MovraComboBoxList::lastRowBuilt, this, [this] { maybeLoadMore(); });
        listLayout_->addWidget(list);
        list_ = list;
    } else {
        if (listFilledForSearch_ != s.searchRevision) {
            list_->scrollToTopOnReset();
        }
        model_->setGroups(s.optionCounts, hasAction, s.isLoading);
    }
    listFilledForSearch_ = s.searchRevision;
}

QWidget* MovraComboBoxViewBase::buildListRow(int row, QWidget* parent)
{
    const MovraComboBoxListModel::Row& at = model_->rowAt(row);
    switch (at.kind) {
    case MovraComboBoxRowKind::header: {
        QWidget* header = config_.hasParentBuilder ? buildParentHeader(at.parentIndex, nullptr) : nullptr;
        if (!header) {
            return gap(16, parent);
        }
        // On the overlay's own colour, so that rows scroll under a pinned header.
        auto* box = new SurfaceBox(overlayColor_, parent);
        auto* hl = new QVBoxLayout(box);
        hl->setContentsMargins(0, 12, 0, 12);
        hl->addWidget(header);
        noFocusBelow(box);
        MovraComboBoxList::setPinnable(box);
        return box;
    }
    case MovraComboBoxRowKind::loading: {
        auto* box = new QWidget(parent);
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(new MovraProgressIndicator(false, std::nullopt, std::nullopt, box), 0, Qt::AlignHCenter);
        return box;
    }
    case MovraComboBoxRowKind::addNew:
    case MovraComboBoxRowKind::option:
        break;
    }
    const int p = at.parentIndex;
    const int o = at.optionIndex;
    const int indent = config_.indentOptions && config_.hasParentBuilder ? 32 : 0;
    const bool focused = isRowFocused(p, o);
    const bool selected = at.kind == MovraComboBoxRowKind::option && isRowSelected(p, o);
    MovraComboBoxRow* widget = nullptr;
    if (at.kind == MovraComboBoxRowKind::addNew) {
        auto* tileRow = new MovraComboBoxTileRow(indent, focused, false, parent);
        auto* button = MovraButton::link(MovraButtonOptions()
                                             .withIcon(kGlyphAdd)
                                             .withLabel(config_.optionActionLabel.value_or(QString()))
                                             .withLabelAlignment(Qt::AlignLeft),
                                         tileRow);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileRow->setContent(button, [this, p] { onAddNewOption(p); });
        widget = tileRow;
    } else if (config_.hasItemBuilder) {
        auto* tileRow = new MovraComboBoxTileRow(indent, focused, selected, parent);
        tileRow->setContent(buildOptionContent(p, o, focused, selected, tileRow), [this, p, o] { selectRow(p, o); });
        widget = tileRow;
    } else {
        widget = new MovraComboBoxLabelRow(optionLabel(p, o), [this, p, o] { selectRow(p, o); }, indent, focused,
                                           selected, parent);
    }
    widget->setObjectName(QStringLiteral("comboBoxRow-%1-%2").arg(p).arg(o));
    return widget;
}

bool MovraComboBoxViewBase::isRowFocused(int parentIndex, int optionIndex) const
{
    return !last_.isFooterFocused && last_.currentOptionIndex == MovraComboBoxOptionIndex{parentIndex, optionIndex};
}

void MovraComboBoxViewBase::refreshRows()
{
    if (!list_) {
        return;
    }
    // Only rows in sight exist; those whose marks changed are built again.
    QList<int> changed;
    for (int row : list_->builtRows()) {
        auto* widget = qobject_cast<MovraComboBoxRow*>(list_->rowWidget(row));
        if (!widget) {
            continue;
        }
        const MovraComboBoxListModel::Row& at = model_->rowAt(row);
        const bool focused = isRowFocused(at.parentIndex, at.optionIndex);
        const bool selected = at.kind == MovraComboBoxRowKind::option && isRowSelected(at.parentIndex, at.optionIndex);
        if (widget->isFocusedRow() != focused || widget->isSelectedRow() != selected) {
            changed.append(row);
        }
    }
    model_->marksChanged(changed);
}

void MovraComboBoxViewBase::maybeLoadMore()
{
    if (list_ && (last_.hasNextPage || last_.isLoading)) {
        loadNextPage();
    }
}

// ---- keyboard ----

void MovraComboBoxViewBase::watchKeys(QWidget* widget)
{
    if (widget) {
        widget->installEventFilter(this);
    }
}

bool MovraComboBoxViewBase::isKeyBound(const QKeyEvent* key) const
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool open = last_.isOverlayVisible;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        return mods == Qt::NoModifier || mods == Qt::AltModifier;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Home:
    case Qt::Key_End:
        return open && mods == Qt::NoModifier;
    case Qt::Key_Escape:
        return mods == Qt::NoModifier && (open || !last_.textFieldValue.isEmpty() || last_.hasSelection);
    case Qt::Key_Tab:
        return mods == Qt::NoModifier;
    case Qt::Key_Backtab:
        return mods == Qt::ShiftModifier || mods == Qt::NoModifier;
    default:
        return false;
    }
}

bool MovraComboBoxViewBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the combo box handles are not shortcuts of the elements around it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isKeyBound(key)) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (config_.isEnabled && isKeyBound(key)) {
            return handleKey(key);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MovraComboBoxViewBase::handleKey(const QKeyEvent* key)
{
    const bool open = last_.isOverlayVisible;
    const bool alt = key->modifiers() & Qt::AltModifier;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (alt) {
            updateOverlayVisibility(key->key() == Qt::Key_Down);
        } else if (open) {
            key->key() == Qt::Key_Down ? scrollToNextOption() : scrollToPreviousOption();
        } else {
            updateOverlayVisibility(true);
            safePostFrameCallback(this, [this] { scrollToCurrentOption(); });
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (config_.footerAction && last_.isFooterFocused) {
            onAddNewParentOption();
        } else if (config_.optionActionLabel && last_.isAddNewOptionFocused && last_.currentOptionIndex) {
            onAddNewOption(last_.currentOptionIndex->parentIndex);
        } else {
            submit();
        }
        return true;
    case Qt::Key_Home:
        scrollToIndex(kFirstComboBoxRow);
        return true;
    case Qt::Key_End:
        scrollToLastOption();
        return true;
    case Qt::Key_Escape:
        if (open) {
            dismiss();
        } else {
            if (!inlineField_->isEditorFocused()) {
                safePostFrameCallback(this, [this] {
                    if (inlineField_->isVisible()) {
                        inlineField_->editor()->setFocus(Qt::OtherFocusReason);
                    }
                });
            }
            clear();
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool next = key->key() == Qt::Key_Tab;
        if (open) {
            dismiss();
            safePostFrameCallback(this, [this, next] { focusNeighbour(next); });
        } else {
            focusNeighbour(next);
        }
        return true;
    }
    default:
        return false;
    }
}

void MovraComboBoxViewBase::focusNeighbour(bool next)
{
    QWidget* w = this;
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == nullptr || w == this) {
            return;
        }
        if (owns(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)
            || w->window() != window()) {
            continue;
        }
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}

void MovraComboBoxViewBase::scrollToIndex(std::optional<MovraComboBoxOptionIndex> index)
{
    if (!index || !nav::canMark(*index, rowCounts())) {
        return;
    }
    updateCurrentOptionIndex(index);
    if (list_) {
        list_->scrollToRow(model_->rowOf(*index), 0.5);
    }
}

void MovraComboBoxViewBase::scrollToNextOption()
{
    const auto next = nav::nextIndex(last_.currentOptionIndex, rowCounts());
    if (config_.footerAction) {
        if (!next || last_.optionCounts.isEmpty()) {
            updateFooterFocus(true);
            return;
        }
        updateFooterFocus(false);
    }
    scrollToIndex(next);
}

void MovraComboBoxViewBase::scrollToPreviousOption()
{
    if (config_.footerAction && last_.isFooterFocused) {
        updateFooterFocus(false);
        return;
    }
    if (last_.currentOptionIndex == kFirstComboBoxRow || (!last_.currentOptionIndex && last_.optionCounts.isEmpty())) {
        toggleOverlay();
        return;
    }
    if (!last_.currentOptionIndex) {
        scrollToLastOption();
        return;
    }
    scrollToIndex(nav::previousIndex(last_.currentOptionIndex, rowCounts()));
}

void MovraComboBoxViewBase::scrollToLastOption()
{
    scrollToIndex(nav::lastIndex(rowCounts()));
}

void MovraComboBoxViewBase::scrollToCurrentOption()
{
    scrollToIndex(last_.selectedOptionIndex);
}

void MovraComboBoxViewBase::onAddNewOption(int parentIndex)
{
    pressOptionAction(parentIndex);
    updateOverlayVisibility(false);
    clear();
}

void MovraComboBoxViewBase::onAddNewParentOption()
{
    if (config_.footerAction) {
        config_.footerAction->onPressed()();
    }
    updateOverlayVisibility(false);
    clear();
}

} // namespace movra
