#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;

namespace movra {

class MovraText;

namespace auth_ui {

// A labelled combo box over a fixed list of texts: shows the selected entry (or nothing),
// reports the index the user picks, and can be locked so that it only shows its choice.
// Up and Down change the choice while the list is closed; Enter is left to the form.
class SimpleComboBox : public QWidget
{
    Q_OBJECT
public:
    SimpleComboBox(const QString& label, int width, QWidget* parent = nullptr);

    // Replaces the options and the selection without reporting a change.
    void setOptions(const QStringList& options, std::optional<int> selected);
    void setCanOpen(bool canOpen);
    void setOnChanged(std::function<void(std::optional<int>)> onChanged) { m_onChanged = std::move(onChanged); }

    QComboBox* comboBox() const { return m_combo; }
    MovraText* label() const { return m_label; }
    std::optional<int> selectedIndex() const;
    bool canOpen() const;

protected:
    bool event(QEvent* event) override;

private:
    void applyTheme();

    MovraText* m_label;
    QComboBox* m_combo;
    std::function<void(std::optional<int>)> m_onChanged;
    bool m_updating = false;
};

} // namespace auth_ui
} // namespace movra
