#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace movra {

// A section of an edit dialog whose form is built anew when what it was built from changes (the
// states of another country, new pictures): the old form is hidden and goes once the new one is in.
class RebuiltSection : public QWidget
{
public:
    using Builder = std::function<QWidget*(QWidget* parent)>;

    // Builds the first form at once.
    explicit RebuiltSection(Builder build, QWidget* parent = nullptr);

    QWidget* form() const { return m_form; }
    void rebuild();

private:
    Builder m_build;
    QPointer<QWidget> m_form;
};

} // namespace movra
