#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

enum class EditImageButtonShape { circle, rectangle };

// What the image button paints, from its state (kept apart from painting so it can be checked).
struct EditImageButtonLook
{
    bool highlighted = false;
    double borderWidth = 0; // 0: no border
    double darken = 0;      // black over the image
    bool showsIcon = false;
    bool operator==(const EditImageButtonLook&) const = default;
};
EditImageButtonLook editImageButtonLook(bool hasImage, bool enabled, bool hovered, bool focused, bool pressed);

// A flat button showing an image (scaled to fit) as a circle or a 3:1 rectangle; highlighted
// without an image, when hovered or focused, and while a file is dragged over it.
class EditImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    EditImageButton(EditImageButtonShape shape, std::optional<QByteArray> image, bool isFileDragged,
                    std::function<void()> onPressed, QWidget* parent = nullptr);

    void setFileDragged(bool dragged);
    bool isFileDragged() const { return m_dragged; }
    bool hasImage() const { return !m_image.isNull(); }
    EditImageButtonShape shape() const { return m_shape; }
    EditImageButtonLook look() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    EditImageButtonShape m_shape;
    QImage m_image;
    bool m_dragged = false;
    bool m_hovered = false;
};

// A bordered card with a title, an optional description and a child below them.
class ButtonCard : public QWidget
{
    Q_OBJECT
public:
    ButtonCard(const QString& title, const std::optional<QString>& description, QWidget* child,
               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An image with its button inside a card, through which forms show and change an image.
class EditImageCard : public ButtonCard
{
    Q_OBJECT
public:
    EditImageCard(const QString& title, const std::optional<QString>& description, EditImageButtonShape shape,
                  std::optional<QByteArray> image, std::function<void()> onPressed, QWidget* parent = nullptr);
    EditImageButton* button() const { return m_button; }

private:
    EditImageButton* m_button = nullptr;
};

} // namespace movra
