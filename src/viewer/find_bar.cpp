/*
 * Runs the search of the find bar over the attached view's outline store. Typing turns the text
 * into code-page bytes, drops the cached match list and searches forward, taking in the current
 * row. Next and Previous search on from that row and leave it out. Matches lists every matching
 * node once per text and outline. Select makes the view show the match, or its ancestor at the
 * deepest level the view shows, and writes where the search stands in the notice. found_ and
 * selectedFor_ remember which deeper match a selected ancestor row stands for, so that the next
 * search goes on from that match.
 */
#include "find_bar.h"

#include "framework/application.h"
#include "outline_view/tree_view.h"
#include "outline_view/windows1252.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace qel::viewer {

using qel::framework::Application;

namespace {
// A text-only tool button whose accessible name is its visible text; the object name lets the
// button be found by name.
QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}
} // namespace

TFindBar::TFindBar(QWidget* parent)
    : QToolBar(parent), text_(new QLineEdit(this)),
      previous_(Button(this, "FindPrevious", QStringLiteral("Previous"),
                       QStringLiteral("Previous match (Shift+Enter)"))),
      next_(Button(this, "FindNext", QStringLiteral("Next"), QStringLiteral("Next match (Enter)"))),
      notice_(new QLabel(this)),
      close_(Button(this, "FindClose", QStringLiteral("Close"),
                    QStringLiteral("Close the find bar and return to the outline (Esc)"))) {
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAccessibleName(QStringLiteral("Find bar"));

    text_->setObjectName(QStringLiteral("FindText"));
    text_->setAccessibleName(QStringLiteral("Find"));
    text_->setToolTip(QStringLiteral("Text to find in the captions, in any case (Ctrl+F)"));
    // Drops belong to the window, which opens the dropped file.
    text_->setAcceptDrops(false);
    // About forty average characters wide, so the field does not take the whole bar.
    text_->setMaximumWidth(text_->fontMetrics().averageCharWidth() * 40);
    notice_->setObjectName(QStringLiteral("FindNotice"));
    notice_->setAccessibleName(QStringLiteral("Find result"));
    notice_->setContentsMargins(6, 0, 6, 0);
    // The notice takes the room left, up to the close button at the far end.
    notice_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    addWidget(text_);
    addWidget(previous_);
    addWidget(next_);
    addWidget(notice_);
    addWidget(close_);
    // The button that shows the controls that do not fit a narrow window.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        // Each button made by Button already has its text as its accessible name, so only a tool
        // button the bar made itself is named here.
        if (button->accessibleName().isEmpty())
            button->setAccessibleName(QStringLiteral("More find bar items"));
    }
    // Escape closes the bar from any of these widgets; Enter and Shift+Enter search only from the
    // text field (see eventFilter).
    for (QWidget* widget : {static_cast<QWidget*>(text_), static_cast<QWidget*>(previous_),
                            static_cast<QWidget*>(next_), static_cast<QWidget*>(close_)})
        widget->installEventFilter(this);

    // Dispatched so that an error in the search shows the error box instead of unwinding through
    // Qt's signal emission.
    connect(text_, &QLineEdit::textChanged, this,
            [this] { Application().Dispatch([this] { TextChanged(); }); });
    connect(next_, &QToolButton::clicked, this, &TFindBar::FindNext);
    connect(previous_, &QToolButton::clicked, this, &TFindBar::FindPrevious);
    connect(close_, &QToolButton::clicked, this, &TFindBar::Close);
    hide();
}

void TFindBar::Attach(qel::outline_view::TTreeView& view) {
    view_ = &view;
    // A new outline: what was found belongs to the old one.
    connect(&view.Items(), &QAbstractItemModel::modelReset, this, [this] {
        Forget();
        notice_->clear();
    });
}

void TFindBar::Start() {
    // Keeps the found row visibly selected while the focus is in the text field rather than in the
    // outline.
    if (view_ != nullptr)
        view_->ShowSelectionWithoutFocus(true);
    show();
    text_->setFocus(Qt::ShortcutFocusReason);
    // A text left from an earlier search is selected, so typing replaces it.
    text_->selectAll();
}

void TFindBar::Close() {
    hide();
    if (view_ != nullptr) {
        view_->ShowSelectionWithoutFocus(false);
        view_->setFocus(Qt::OtherFocusReason);
    }
}

void TFindBar::FindNext() {
    // includeStart is false, so each Next moves past the row the user is on instead of finding it
    // again.
    Application().Dispatch([this] { Find(qel::SearchDirection::Forward, false); });
}

void TFindBar::FindPrevious() {
    Application().Dispatch([this] { Find(qel::SearchDirection::Backward, false); });
}

QString TFindBar::Notice() const {
    return notice_->text();
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        if (watched == text_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Shift with Enter searches backward, as the Previous button's tip says.
            if (key->modifiers() & Qt::ShiftModifier)
                FindPrevious();
            else
                FindNext();
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void TFindBar::TextChanged() {
    Forget();
    // A text with a character the code page lacks gives no bytes, and then Matches lists nothing.
    bytes_ = qel::outline_view::ToWindows1252(text_->text());
    // An empty text searches nothing and leaves the notice empty.
    if (text_->text().isEmpty()) {
        notice_->clear();
        return;
    }
    // The current row itself counts here: if "ab" matched the current row and "abc" still does,
    // the selection stays on that row.
    Find(qel::SearchDirection::Forward, true);
}

// With found_ back at kNoNode, StartNode falls back to the current row, so a stale match never
// becomes the start.
void TFindBar::Forget() {
    matches_.reset();
    found_ = qel::kNoNode;
    selectedFor_ = QPersistentModelIndex();
}

const std::vector<qel::TTreeNode>& TFindBar::Matches() {
    // Computed on first need after each Forget; an empty list is cached too, so an unmatched text
    // is not searched again. view_ must be set; Find checks it before it gets here.
    if (!matches_) {
        matches_.emplace();
        if (bytes_)
            *matches_ = qel::CaptionSearch(*bytes_).FindAll(view_->Items().Items());
    }
    return *matches_;
}

qel::TTreeNode TFindBar::StartNode() const {
    const QModelIndex current = view_->currentIndex();
    // Without a current row the search starts from kNoNode.
    if (!current.isValid())
        return qel::kNoNode;
    // The row selected for a deeper match stands for that match, so that the search goes on
    // from there rather than finding it again.
    if (found_ != qel::kNoNode && current == selectedFor_)
        return found_;
    return qel::outline_view::TTreeNodesModel::NodeOf(current);
}

void TFindBar::Find(qel::SearchDirection direction, bool includeStart) {
    if (view_ == nullptr || text_->text().isEmpty())
        return;
    Select(qel::NextMatch(Matches(), StartNode(), direction, includeStart), direction);
}

void TFindBar::Select(qel::FoundItem found, qel::SearchDirection direction) {
    // No match leaves the selection, found_ and selectedFor_ as they were; only the notice
    // changes.
    if (found.node == qel::kNoNode) {
        notice_->setText(NoMatch());
        return;
    }
    const qel::TTreeNodes& nodes = view_->Items().Items();
    // The match itself when it lies no deeper than kMaxExpandedLevel, otherwise its ancestor at
    // that level, the row the view can show.
    const qel::TTreeNode shown = qel::AncestorAtMost(
        nodes, found.node, static_cast<std::size_t>(qel::outline_view::kMaxExpandedLevel));
    const QModelIndex index = view_->Items().IndexOf(shown);
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
    // Remembered so that StartNode goes on from the deeper match while its ancestor row stays
    // current.
    found_ = found.node;
    selectedFor_ = index;

    const std::vector<qel::TTreeNode>& matches = Matches();
    // lower_bound needs the matches in ascending node order; the distance plus one is the match's
    // place, so the third of five matches gives "3 of 5".
    const auto position = std::lower_bound(matches.begin(), matches.end(), found.node);
    QString notice = QStringLiteral("%1 of %2")
                         .arg(position - matches.begin() + 1)
                         .arg(static_cast<qsizetype>(matches.size()));
    // A wrapped search says which end it went on from, in the direction of the search.
    if (found.wrapped)
        notice += direction == qel::SearchDirection::Forward
                      ? QStringLiteral(", continued from the top")
                      : QStringLiteral(", continued from the bottom");
    if (shown != found.node)
        notice += QStringLiteral("; nested deeper than shown, its ancestor is selected");
    notice_->setText(notice);
}

} // namespace qel::viewer
