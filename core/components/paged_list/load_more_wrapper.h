#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace movra {

// Wraps the last row of a paged list (or option list): while more may come it asks for more
// and shows a progress indicator under the row; the last row otherwise gets 16 pixels of
// space below it.
class LoadMoreWrapper : public QWidget
{
    Q_OBJECT
public:
    LoadMoreWrapper(std::function<void()> loadMore, QWidget* content, bool moreMayCome, bool isLast,
                    QWidget* parent = nullptr);
    // Builds its content as its own child, so that the content knows its window from the start.
    LoadMoreWrapper(std::function<void()> loadMore, const std::function<QWidget*(QWidget* parent)>& makeContent,
                    bool moreMayCome, bool isLast, QWidget* parent = nullptr);

    // A rebuild with new flags: asks again while both are true (the holder ignores a request
    // while it loads or when there is nothing more).
    void setFlags(bool moreMayCome, bool isLast);

    QWidget* content() const { return m_content; }
    bool showsProgress() const { return m_progress != nullptr; }
    int spaceBelow() const;

private:
    void apply();

    std::function<void()> m_loadMore;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_progress;
    bool m_moreMayCome;
    bool m_isLast;
};

} // namespace movra
