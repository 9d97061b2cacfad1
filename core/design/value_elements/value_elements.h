#pragma once

#include "core/design/text/movra_text_style.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraButton;
class MovraContainer;

// The state of a lab value: every state after `ok` is shown in the error colour.
enum class ValueState { ok, critical };

// An editable list of highlighted rows with an add button underneath. The page builds the rows
// and changes their number in the add and delete callbacks; the list then moves the keyboard
// focus into the new last row (more rows) or onto the add button (fewer rows).
class MovraInputHighlightList : public QWidget
{
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget*(QWidget* parent, int index)>;

    MovraInputHighlightList(int itemCount, ItemBuilder itemBuilder, const QString& addLabel,
                            std::function<void()> onAdd, bool focusLastOnStart = false, QWidget* parent = nullptr);

    // Rebuild with the page's rows; a changed count renews the rows and moves the focus.
    void setItemCount(int itemCount);
    int itemCount() const { return m_count; }
    // The focus scope around row i.
    QWidget* rowScope(int index) const { return m_rows.value(index); }
    MovraButton* addButton() const { return m_addButton; }

private:
    void buildRows();
    void focusInto(QWidget* scope);

    int m_count;
    ItemBuilder m_builder;
    QWidget* m_rowsBox;
    QList<QWidget*> m_rows;
    MovraButton* m_addButton;
};

// One highlighted row: optional title strip, content, and a delete button at the right.
class MovraInputHighlightListItem : public QWidget
{
    Q_OBJECT
public:
    MovraInputHighlightListItem(std::optional<MovraTextDef> title, std::function<void()> onDelete,
                                const QString& deleteTooltip, QWidget* content, QWidget* parent = nullptr);

    MovraButton* deleteButton() const { return m_delete; }
    QWidget* content() const { return m_content; }

protected:
    bool event(QEvent* event) override;

private:
    void applyColor();

    MovraButton* m_delete;
    QWidget* m_content;
    MovraContainer* m_container;
};

// A numbered list of texts: a small round number before each.
class MovraEnumeration : public QWidget
{
    Q_OBJECT
public:
    explicit MovraEnumeration(const QStringList& items, QWidget* parent = nullptr);
};

// A value with an optional unit; in the error colour when its state is not `ok`.
class MovraValue : public QWidget
{
    Q_OBJECT
public:
    MovraValue(std::optional<QString> text, std::optional<QString> unit, ValueState state, bool isBold = false,
               QWidget* parent = nullptr);

    struct Defs
    {
        MovraTextDef text;
        std::optional<MovraTextDef> unit;
    };
    static Defs defs(const std::optional<QString>& text, const std::optional<QString>& unit, ValueState state,
                     bool isBold);
};

// The clock glyph with the time and, below it, the date of a moment, both in local time.
class MovraTimestamp : public QWidget
{
    Q_OBJECT
public:
    explicit MovraTimestamp(const QDateTime& moment, QWidget* parent = nullptr);
    QString timeText() const { return m_time; }
    QString dateText() const { return m_date; }

private:
    QString m_time;
    QString m_date;
};

enum class BadgeStyle { warning };

// An avatar with a small counter badge ("1") at its top right corner while visible.
class MovraBadge : public QWidget
{
    Q_OBJECT
public:
    MovraBadge(BadgeStyle style, QWidget* avatar, bool isVisible, QWidget* parent = nullptr);

    void setBadgeVisible(bool visible);
    bool isBadgeVisible() const;
    QWidget* badge() const { return m_badge; }
    QWidget* avatar() const { return m_avatar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_avatar;
    QWidget* m_badge;
};

} // namespace movra
