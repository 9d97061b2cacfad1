#pragma once

#include "core/components/combo_box/movra_combo_box_cubit.h"
#include "core/components/combo_box/movra_combo_box_list.h"
#include "core/components/combo_box/movra_combo_box_types.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/dropdown/listenable_overlay_portal_controller.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/icons/movra_focus_indicator.h"
#include "core/design/text/shown_language.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/validation/movra_form_validator.h"
#include "tulm_api/failures/failure.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QKeyEvent;
class QStackedLayout;
class QVBoxLayout;

namespace movra {

class MovraComboBoxListModel;
class MovraDropdown;

// What the typed combo box hands its view: the parameters that do not depend on the value types.
struct MovraComboBoxViewConfig
{
    QString label;
    std::optional<MovraFormValidator> validator;
    bool isEnabled = true;
    bool isClearable = true;
    std::optional<double> overlayHeight;
    bool hasParentBuilder = false;
    bool hasSelectedOptionBuilder = false;
    bool hasItemBuilder = false; // without one, rows paint the option's label themselves
    std::optional<QString> optionActionLabel;
    std::optional<MovraComboBoxFooterAction> footerAction;
    std::optional<MovraAlertOptions> alert;
    bool hasStickyHeaders = false;
    bool indentOptions = false;
};

// The state of both holders as the view reads it, without the value types.
struct MovraComboBoxViewSnapshot
{
    QList<int> optionCounts;       // options per group, add-new entries not counted
    quint64 groupsRevision = 0;    // changes whenever the groups change
    quint64 selectionRevision = 0; // changes whenever the selection changes
    std::optional<MovraComboBoxOptionIndex> currentOptionIndex;
    std::optional<MovraComboBoxOptionIndex> selectedOptionIndex;
    std::optional<QString> focusedOptionLabel;
    bool isAddNewOptionFocused = false;
    bool isFooterFocused = false;
    bool isOverlayVisible = false;
    MovraComboBoxFocusState currentFocus = MovraComboBoxFocusState::textField;
    bool hasFocus = false;
    bool hasSelection = false;
    QString textFieldValue;
    quint64 searchRevision = 0; // changes whenever the typed text changes
    // paged data
    bool isLoading = false;
    bool hasNextPage = true;
    FailurePtr failure;
};

// The field, its overlay and its keyboard handling. The typed MovraComboBox derives from it and
// answers the hooks from its two state holders; the view only reads snapshots and reports
// intent. The option list never takes the focus: the keyboard moves a mark kept by the state
// holder.
class MovraComboBoxViewBase : public QWidget
{
    Q_OBJECT
public:
    ~MovraComboBoxViewBase() override;

    const MovraComboBoxViewConfig& viewConfig() const { return m_config; }
    ListenableOverlayPortalController& overlayController() { return m_controller; }

    // Parts, for tests and owners that lay the field out.
    MovraFormField* formField() const { return m_formField; }
    MovraTextField* inlineTextField() const { return m_inlineField; }
    MovraTextField* fullScreenTextField() const { return m_fullScreenField; }
    MovraFormField* selectedOptionField() const { return m_selectedField; }
    MovraDropdown* dropdown() const { return m_dropdown; }
    // The row widget of (group, row) while the list shows it, else null: rows of plain labels,
    // which the list paints itself, have none (see shownRowRect).
    QWidget* rowWidget(int parentIndex, int optionIndex) const;
    // The box of (group, row) in the list's viewport while the row is in sight, else empty.
    QRect shownRowRect(int parentIndex, int optionIndex) const;
    QWidget* overlayContent() const;
    // The option list while the overlay shows it, else null.
    MovraComboBoxList* optionList() const;
    MovraComboBoxListModel* optionModel() const { return m_model; }
    // Rows per group as keyboard navigation counts them (0 while the list is not shown).
    QList<int> rowCounts() const;
    // Validates the field now, as leaving it does.
    bool validate();

    // As tall as the content needs at the current width (the height is fixed).
    QSize sizeHint() const override;

protected:
    MovraComboBoxViewBase(MovraComboBoxViewConfig config, QWidget* parent);

    // Builds the widgets; the derived class calls it once its holders exist.
    void initialiseView();
    // The derived class calls this after every change of either holder.
    void applySnapshot(const MovraComboBoxViewSnapshot& next);
    const MovraComboBoxViewSnapshot& snapshot() const { return m_last; }
    void setValidator(std::optional<MovraFormValidator> validator);
    void setViewEnabled(bool enabled);
    // The owner's label in another language: the field, its list's search field and the chosen
    // entry say it; what was typed, chosen and loaded stays.
    void setLabel(const QString& label);
    // Removes the widgets while the hooks still work; the derived destructor calls it first.
    void shutdownView();

    // Operations of the state holders.
    virtual void search(const QString& text) = 0;
    virtual void submit() = 0;
    virtual void dismiss() = 0;
    virtual void cancel() = 0;
    virtual void clear() = 0;
    virtual void toggleOverlay() = 0;
    virtual void updateOverlayVisibility(bool visible) = 0;
    virtual void updateCurrentOptionIndex(std::optional<MovraComboBoxOptionIndex> index) = 0;
    virtual void updateFooterFocus(bool focused) = 0;
    virtual void focusChanged(bool hasFocus) = 0;
    virtual bool isValidTextValue(const QString& text) const = 0;
    virtual void selectRow(int parentIndex, int optionIndex) = 0;
    virtual void pressOptionAction(int parentIndex) = 0;
    virtual void loadNextPage() = 0;
    // Typed builders.
    virtual QString optionLabel(int parentIndex, int optionIndex) const = 0;
    virtual QWidget* buildOptionContent(int parentIndex, int optionIndex, bool isFocused, bool isSelected,
                                        QWidget* parent) = 0;
    virtual bool isRowSelected(int parentIndex, int optionIndex) const = 0;
    virtual QWidget* buildParentHeader(int parentIndex, QWidget* parent) = 0;
    virtual QWidget* buildSelectedOption(QWidget* parent) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A new language: the field's own texts (its buttons' tooltips, a shown message) in it.
    void changeEvent(QEvent* event) override;

private:
    MovraFormValidator formValidator() const;
    QWidget* buildOverlay(QWidget* parent, bool isFullScreen);
    void clearListHost();
    void rebuildList();
    QWidget* buildListRow(int row, QWidget* parent);
    MovraComboBoxList::PaintedRows paintedLabelRows();
    int labelRowIndent() const;
    bool isRowFocused(int parentIndex, int optionIndex) const;
    void refreshRows();
    void refreshFields();
    void refreshSelectedField();
    void refreshAlert();
    void overlayVisibilityChanged(bool visible);
    void maybeLoadMore();
    bool owns(const QWidget* widget) const;
    void setInlineFocusPolicy(bool enabled);
    void watchKeys(QWidget* widget);
    bool isKeyBound(const QKeyEvent* key) const;
    bool handleKey(const QKeyEvent* key);
    void focusNeighbour(bool next);

    // Keyboard navigation.
    void scrollToIndex(std::optional<MovraComboBoxOptionIndex> index);
    void scrollToNextOption();
    void scrollToPreviousOption();
    void scrollToLastOption();
    void scrollToCurrentOption();
    void onAddNewOption(int parentIndex);
    void onAddNewParentOption();

    MovraComboBoxViewConfig m_config;
    MovraComboBoxViewSnapshot m_last;
    bool m_initialised = false;
    ListenableOverlayPortalController m_controller;
    MovraFormField* m_formField = nullptr;
    QWidget* m_alertHost = nullptr;
    MovraDropdown* m_dropdown = nullptr;
    QStackedLayout* m_anchorStack = nullptr;
    MovraTextField* m_inlineField = nullptr;
    QPointer<MovraFormField> m_selectedField;
    QPointer<MovraTextField> m_fullScreenField;
    QPointer<QWidget> m_overlayRoot;
    QPointer<QVBoxLayout> m_listLayout;
    QPointer<MovraComboBoxList> m_list;
    MovraComboBoxListModel* m_model = nullptr;
    std::optional<quint64> m_listFilledForSearch; // the typed text the list was last filled for
    QRgb m_overlayColor = 0;
    QPointer<MovraFocusIndicator> m_footerIndicator;
    QMetaObject::Connection m_focusWatch;
    ActionCallback m_clearAction;
    ShownLanguage m_language;
};

} // namespace movra
