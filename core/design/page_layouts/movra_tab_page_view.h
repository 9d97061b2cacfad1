#pragma once

#include <QList>
#include <QMargins>
#include <QWidget>

#include <functional>

class QStackedWidget;

namespace movra {

class MovraFocusIndicator;

struct MovraTabPageEntry
{
    QString title;
    std::function<QWidget*(QWidget* parent)> builder;
};

// The tab bar: one focus stop (the tabs themselves take no focus); Arrow Right and Left
// select the next and previous tab, wrapping around; Up and Down are taken and do nothing.
class MovraTabBar : public QWidget
{
    Q_OBJECT
public:
    explicit MovraTabBar(const QStringList& titles, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    int count() const { return int(m_titles.size()); }
    const QStringList& titles() const { return m_titles; }
    // The same tabs named anew (a new language); the selected tab stays.
    void setTitles(const QStringList& titles);
    QRect tabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<int> tabWidths() const;

    QStringList m_titles;
    int m_current = 0;
};

// Tabs with keyboard navigation above the pages; the selected entry's page fills the rest.
class MovraTabPageView : public QWidget
{
    Q_OBJECT
public:
    explicit MovraTabPageView(const QList<MovraTabPageEntry>& entries, QMargins pagePadding = {},
                              QWidget* parent = nullptr);

    MovraTabBar* tabBar() const { return m_tabBar; }
    QStackedWidget* pages() const { return m_pages; }
    int currentIndex() const;
    // The page of an entry (built the first time it is shown).
    QWidget* page(int index);
    // Names the same tabs anew, in their order (a new language); pages and selection stay.
    void setTitles(const QStringList& titles);

private:
    void showPage(int index);

    QList<MovraTabPageEntry> m_entries;
    MovraTabBar* m_tabBar;
    QStackedWidget* m_pages;
    QList<QWidget*> m_built;
    MovraFocusIndicator* m_indicator;
};

} // namespace movra
