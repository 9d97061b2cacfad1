#pragma once

#include "core/design/icons/icon_font.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

// One section of a sectioned dialog.
struct MovraDialogOption
{
    QString title; // may be empty: no navigation entry, yet the section keeps its index
    std::function<QWidget*(QWidget* parent)> builder;
    std::function<QWidget*(QWidget* parent)> summaryBuilder; // optional; the stepper's completed steps
};

template<class O>
struct MovraDialogOptionGroup
{
    std::optional<QString> title; // subtitle of the group's navigation list
    QList<O> options;
};

// The left column of the anchor and stepper dialogs: the dialog's icon in a large primary
// circle with the title below, an optional section, then the navigation; a divider closes it
// on the right.
class MovraDialogSideBar : public QWidget
{
    Q_OBJECT
public:
    MovraDialogSideBar(IconGlyph icon, const QString& title, QWidget* sidebarSection, QWidget* navigation,
                       QWidget* parent = nullptr);
    QWidget* navigation() const { return m_navigation; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_navigation;
};

} // namespace movra
