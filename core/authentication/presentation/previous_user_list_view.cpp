/*
 * Builds the column of earlier accounts from which a user picks one: a title above a scroll area
 * that holds a tile for every account. A tap on a tile runs a callback that carries its own copy
 * of the account and passes it to the handler given to the list view. The view also filters the
 * key events of the inner tile widgets: the arrow keys walk through the tiles in list order, while
 * Tab and Shift+Tab go to leaveList(), which searches the window's focus chain for a widget
 * outside the view.
 */
#include "core/authentication/presentation/previous_user_list_view.h"

#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "kivo_localization/l10n.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace movra::auth_ui {

UserListTile::UserListTile(const User& user, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_user(user)
{
    setObjectName(QStringLiteral("previous-user-tile"));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    row->addWidget(
        MovraCircularAvatar::initials(user.firstName, user.lastName, AvatarSize::medium, AvatarStyle::primary, content),
        0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Trimming covers an account with only one name: "Ada" and "" join to "Ada " and become "Ada",
    // while two empty names leave an empty string.
    const QString name = QStringList{user.firstName, user.lastName}.join(QLatin1Char(' ')).trimmed();
    auto* nameText = new MovraText(MovraTextDef::bodyLarge(name, MovraTextOptions().withMaxLines(1)), content);
    nameText->setObjectName(QStringLiteral("previous-user-name"));
    texts->addWidget(nameText);
    auto* email = new MovraText(
        MovraTextDef::bodyMedium(user.email, MovraTextOptions().withMaxLines(1).withColor(TextColor::secondary)),
        content);
    email->setObjectName(QStringLiteral("previous-user-email"));
    texts->addWidget(email);
    row->addLayout(texts, 1);

    m_tile = new MovraTileBuilder(content, std::move(onTap));
    // Without a name the e-mail address stands alone, so that the accessible name does not begin
    // with a comma.
    m_tile->setAccessibleName(name.isEmpty() ? user.email : name + QStringLiteral(", ") + user.email);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_tile);
}

PreviousUserListView::PreviousUserListView(const QList<User>& users, std::function<void(const User&)> onSelected,
                                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("previous-user-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MovraText(MovraTextDef::bodyLarge(L10n::current().previous_user_list_title(),
                                                            MovraTextOptions().withColor(TextColor::secondary)),
                                    this));
    column->addSpacing(16);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The scroll area would otherwise be a focus stop of its own, next to the tiles.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(body);
    // Room for the focus outline of the tiles.
    list->setContentsMargins(2, 2, 2, 2);
    list->setSpacing(8);
    // One handler shared by all tiles. The lambdas copy the user as well, because `users` belongs
    // to the caller and may be gone by the time of a tap.
    auto select = std::make_shared<std::function<void(const User&)>>(std::move(onSelected));
    for (const User& user : users) {
        auto* tile = new UserListTile(
            user, [select, user] { (*select)(user); }, body);
        // The filter sits on the inner tile widget, so eventFilter() has to compare with tile()
        // and not with the UserListTile.
        tile->tile()->installEventFilter(this);
        m_tiles.append(tile);
        list->addWidget(tile);
    }
    // Takes the spare height, so that a short list stays at the top.
    list->addStretch(1);
    m_scroll->setWidget(body);
    column->addWidget(m_scroll, 1);
}

bool PreviousUserListView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int index = -1;
        for (int i = 0; i < m_tiles.size(); ++i) {
            if (m_tiles[i]->tile() == watched) {
                index = i;
            }
        }
        if (index >= 0) {
            switch (key->key()) {
            // Returning true keeps the key from Qt's own Tab handling, which could step to the
            // neighbouring tile.
            case Qt::Key_Tab: leaveList(true); return true;
            case Qt::Key_Backtab: leaveList(false); return true;
            case Qt::Key_Up:
            case Qt::Key_Down: {
                // At either end the key is consumed without a move: with three tiles, Down on
                // index 2 gives 3, which is out of range, so the focus stays.
                const int next = index + (key->key() == Qt::Key_Down ? 1 : -1);
                if (next >= 0 && next < m_tiles.size()) {
                    m_tiles[next]->tile()->setFocus(Qt::OtherFocusReason);
                    m_scroll->ensureWidgetVisible(m_tiles[next]);
                }
                return true;
            }
            default: break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviousUserListView::leaveList(bool forward)
{
    if (m_tiles.isEmpty()) {
        return;
    }
    // Past the last tile (or before the first) to the next element of the window that
    // can take the focus.
    QWidget* from = forward ? m_tiles.last()->tile() : m_tiles.first()->tile();
    QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain();
    // The focus chain is circular, so the search ends when it is back at `from`; if no widget
    // qualifies, the focus does not move. The ancestor test skips the view's own tiles, which are
    // in the same chain.
    for (; w && w != from; w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (!isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

} // namespace movra::auth_ui
